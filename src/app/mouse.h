// The mouse-polling thread: every 50 ms while the window has the focus it records the
// pointer, prints one line per left-button press and runs the click action while a
// button is held. The screens read the recorded pointer for hover and click areas.
#pragma once

// Milliseconds between two polls.
constexpr int mousePollMs = 50;

// The thread body: polls until the window closes or quitRequested is set.
void pollMouse();
// One poll: buttons first (print, click action), then the position.
void pollMouseOnce();
// Starts the thread (start-up); stopMouseThread sets quitRequested, wakes it and waits
// for it, so no poll can reach a window that is closing.
void startMouseThread();
void stopMouseThread();
