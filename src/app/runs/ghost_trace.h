// --ghost: the run played once before play begins, on the level to be played, its bot's pose
// kept after every tick of play, so the ghost shows exactly what the run did. A long run is
// played in slices between the window's frames, so the window shows and answers meanwhile.
#pragma once

#include <iosfwd>
#include <string>

// Reads the run at runPath for the trace to come. False with the reason on `err` when it
// cannot be read; the exit status is then `status` (2 for a malformed run, 1 otherwise).
bool readGhostRun(const std::string& runPath, std::ostream& err, int& status);
// Whether a run was read and is not traced yet.
bool ghostTraceWanted();
// Starts the trace of the run read on the level at levelPath: a fresh start with the scripted
// devices, nothing drawn. A run recorded on another version of the level is played all the
// same, with a note on `err`.
void beginGhostTrace(const std::string& levelPath, std::ostream& err);
// Plays the trace on for about `budgetMs` milliseconds of real time (one tick at least).
// True once it has reached the run's end or its goal: the ghost's poses (ui/ghost.h) are
// then whole, and the next fresh start plays beside them.
bool traceGhostSlice(int budgetMs);
// How far the trace has come, 0 to 100, by the run's ticks.
int ghostTracePercent();
// Drops a trace under way (the window closed): the run is not traced.
void stopGhostTrace();

// The whole trace at once, with no window: readGhostRun, then beginGhostTrace and slices to
// its end. False as readGhostRun is.
bool traceGhost(const std::string& runPath, const std::string& levelPath, std::ostream& err,
                int& status);
