// The pointer record the screens read for hover and clicks, kept from the mouse thread's
// polls (or a run's pointer): one line printed per left-button press, whether a poll calls
// for the click action, and the one click left waiting for the main loop to serve.
#pragma once

#include "app/input/door.h"

#include <atomic>

// A left press reported by the window's events that the next poll has yet to handle.
extern std::atomic<bool> leftPressLatched;

// Keeps a left press for the next poll: a click shorter than the gap between two polls
// (a touchpad tap) still counts, as if the button had been down at that poll.
void latchLeftPress();
// A poll's buttons: records them, prints the click line for a new left press inside the
// window, and returns whether the poll asks for the click action (a button is down).
bool takeMouseButtons(const Input& poll);
// A poll's pointer: recorded when it moved, or marked outside the window's inner area.
void takeMousePosition(const Input& poll);
// Puts the pointer record where a run says it was.
void setPointer(int x, int y, bool outside);

// Leaves the click a poll asks for, at the pointer (x, y) its decision saw, for the main
// loop's next pass; while one already waits, this one folds into it.
void holdClick(int x, int y);
// Takes the waiting click: whether one waited, and where.
bool takeHeldClick(int& x, int& y);
// Forgets the waiting click: the polls that asked for it are over (the mouse thread stopped
// or starts afresh, the scripted devices are cleared).
void dropHeldClick();
