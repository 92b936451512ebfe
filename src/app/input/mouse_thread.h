// The mouse-polling thread: every 50 ms while the window is open it reads the pointer,
// the buttons and the focus and passes them through the input door as one poll; the click a
// poll asks for waits there for the main loop.
#pragma once

// Milliseconds between two polls.
constexpr int mousePollMs = 50;

// One poll: the devices read, then the door.
void pollMouseOnce();
// The thread body: polls until the window closes or quitRequested is set.
void pollMouse();
// Starts the thread (the fresh start of the game); stopMouseThread sets quitRequested,
// wakes it and waits for it, so no poll can reach a window that is closing. Both forget a
// click left waiting.
void startMouseThread();
void stopMouseThread();
