// The mouse-polling thread: every 50 ms while the window has the focus it records the
// pointer, prints one line per left-button press and runs the click action while a
// button is held. The screens read the recorded pointer for hover and click areas.
#pragma once

#include <atomic>

// A left press reported by the window's events that the next poll has yet to handle.
extern std::atomic<bool> leftPressLatched;

// Milliseconds between two polls.
constexpr int mousePollMs = 50;

// The thread body: polls until the window closes or quitRequested is set.
void pollMouse();
// Keeps a left press for the next poll: a click shorter than the gap between two polls
// (a touchpad tap) still counts, as if the button had been down at that poll.
void latchLeftPress();
// One poll: buttons first (print, click action), then the position.
void pollMouseOnce();
// Starts the thread (start-up); stopMouseThread sets quitRequested, wakes it and waits
// for it, so no poll can reach a window that is closing.
void startMouseThread();
void stopMouseThread();
