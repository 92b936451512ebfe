// What the programs that drive the real game from outside ask the X server for its window:
// the close request a title bar's close button sends, and the process that owns it. The
// end-to-end tests, the soak and the bench share them.
#pragma once

#include <X11/Xlib.h>

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window and flushes it to the server.
void sendCloseRequest(Display* display, Window window);
// The window's _NET_WM_PID, or -1 when it has none (SFML sets none without a window manager).
long windowPid(Display* display, Window window);
