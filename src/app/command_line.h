// The command line: which level to play, and the jobs that need no window (checking a
// level, drawing its preview, the help and the version), run here and ended with their
// exit code before any window or display is touched.
#pragma once

#include "app/runs/run_file.h"

#include <iosfwd>
#include <string>

// runCommandLine's answer when the game is to be played: levelPath is set, and main opens
// the window.
constexpr int playTheGame = -1;
// Exit codes of the jobs: done, the level is not playable or a file failed, a wrong command line.
constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitMisuse = 2;

// --record's run file, or "" when the game is not recording.
extern std::string recordPath;
// --replay was asked for, and replayRun is its run, read and found to fit the level.
extern bool replayWanted;
extern GameRun replayRun;

// Reads argv and finds the game's data (when a job needs it); runs --check, --preview,
// --verify, --help or --version and returns its exit code,
// writing what it has to say to out and its errors to err; or returns playTheGame.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
