// The window system's close request, sent the way a title bar's close button sends it.
// The end-to-end tests, the soak and the bench all ask the game to close like this.
#pragma once

#include <X11/Xlib.h>

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window and flushes it to the server.
void sendCloseRequest(Display* display, Window window);
