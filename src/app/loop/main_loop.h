// The main loop: each pass hands the window's events, the click a mouse poll left and the
// focus to the input door, looks at the level file, runs the ticks that are due and shows the
// window.
#pragma once

#include <SFML/Window/Event.hpp>
#include <string>

// One event of the window's queue: keys with the keys held now, the pad, a left press and
// F11 enter the input door; a close request ends the loop. While a run plays in the window
// only closing, F11 and a key that takes over reach the game; the replay's keys and the
// window's mouse go through the door to its controls.
void handleEvent(const sf::Event& event);
// The window's focus, looked at once a pass, through the door.
void checkFocus();
// How long the wait for the first load sleeps between looks at the window's events.
constexpr int loadWaitMs = 10;

// Until the first load under way has finished, reads the window's events for a close request
// alone: no tick runs and the window stays black. False when the close came first; the load
// is then stopped and the window closed.
bool waitForLevelLoad();
// The real time a slice of the ghost's trace plays before the window's events are read and
// its progress shown.
constexpr int ghostSliceMs = 20;
// The progress line is drawn again at least this often while it says the same.
constexpr int ghostRedrawMs = 250;

// Traces the ghost's run (app/runs/ghost_trace.h) on levelPath in slices, the window showing
// how far it has come between them and reading its events for a close request alone. False
// when the close came first: the trace is then dropped and the window closed.
bool traceGhostInWindow();
// Says in the window why the level at levelPath cannot be played until a key is pressed or
// the window is closed, then closes it; the window is drawn again after each event it hears.
void showRefusalInWindow(const std::string& problem);
// Runs until the window is closed; stops a reload under way and the mouse thread before
// the window closes.
void runMainLoop();
