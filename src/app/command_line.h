// The command line: read into a plan of what the program was asked to do, the plan checked,
// and the jobs that need no window (checking a level, drawing its preview, verifying a run,
// the help and the version) run and ended with their exit code before any window or display
// is touched; main plays the rest of the plan.
#pragma once

#include "app/runs/run_file.h"
#include "common/state.h"

#include <iosfwd>
#include <string>
#include <vector>

// runCommandLine's answer when the game is to be played: levelPath is set, and main opens
// the window.
constexpr int playTheGame = -1;
// Exit codes of the jobs: done, the level is not playable or a file failed, a wrong command line.
constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitMisuse = 2;

// What the command line asked for: one job, what it works on, and the flags that go with it.
// A new option is one row of the option table (command_line.cpp) and, when it carries
// something, one field here.
struct Plan {
    // The one job; Play when no option chose another.
    Job job = Job::Play;
    // Every LEVEL or FOLDER given, in order (a second one is refused).
    std::vector<std::string> levels;
    // --record's, --replay's or --verify's RUN.txt, or --verify's FOLDER.
    std::string runPath;
    // --preview's OUT.png.
    std::string previewPath;
    // --ghost's RUN.txt, or "" for no ghost.
    std::string ghostPath;
    // --levels: the shipped level set.
    bool shippedSet = false;
    // The job takes a level set whole: --levels, a FOLDER played or checked, or --verify's
    // FOLDER. Worked out by the check.
    bool levelSet = false;
    // --timer.
    bool timer = false;
    // --fullscreen.
    bool fullscreen = false;
    // --scale N, or 1.
    int scale = 1;
    // --replay's run, read and found to fit the level once the plan has run.
    GameRun replay;
};

// Reads argv into `plan`, checks it and runs it: --check, --preview, --verify, --help or
// --version is done here and its exit code returned, what it has to say written to out and
// its errors to err. A plan that plays (the game, a recording, a replay, the editor) finds
// the game's data and its level, reads what it needs before any window, and returns
// playTheGame, for main to play it.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   Plan& plan);
