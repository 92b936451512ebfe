// Real-time runs of the real game binary: started in a level's folder on the bench's X
// server, brought to its title and pause screens with real key presses, and watched only
// from outside: its CPU from /proc (every thread), its window updates from the X server.
#pragma once

#include "levels.h"

#include <string>

// One window of time in which the game was watched.
struct GameWatch {
    double cpuMsPerSecond = -1;   // utime + stime of the whole process
    double updatesPerSecond = -1; // window updates the X server saw: one per displayed pass
    double waitMsPerSecond = -1;  // time its threads were ready to run but found no free CPU
};

// Starts the game binary at gamePath in the level's folder and waits for its title screen.
// False, with the reason in `error`, when the game or its title could not be reached.
bool startRealGame(const std::string& gamePath, const BenchLevel& level, std::string& error);
// Holds every thread of the game (SIGSTOP) while the bench times ticks in-process, and
// lets it go on (SIGCONT); the two never share the machine.
void freezeGame();
void thawGame();
// Lets the game run for BENCH_SETTLE_SECONDS, so a thawed game has worked off its backlog,
// then watches it for one window. False when it ended or left the screen it was on.
bool watchGame(GameWatch& watched, std::string& error);
// Space on the title screen, and waits for play.
bool bringGameToPlay(std::string& error);
// Escape in play, and waits for the pause screen.
bool bringGameToPause(std::string& error);
// Escape on the pause screen, then the window system's close request in play: the
// milliseconds until the game has ended (the game is gone afterwards).
bool timeClose(double& closeMs, std::string& error);
// Starts the game in the level's folder and sends the close request as soon as its window
// shows, while the level still loads: the milliseconds until the game has ended with exit
// code 0 (the game is gone afterwards).
bool timeCloseDuringLoad(const std::string& gamePath, const BenchLevel& level, double& closeMs,
                         std::string& error);
// Starts the game there and waits for its title screen, then touches the blueprint so the game
// reloads it, and sends the close request once the reload has begun (reloadCloseDelayMs after
// the touch): the milliseconds until the game has ended with exit code 0.
bool timeCloseDuringReload(const std::string& gamePath, const BenchLevel& level, double& closeMs,
                           std::string& error);
// The game looks at its file every 250 ms and reads it once it has looked the same for 300 ms,
// so a reload begins between 500 and 750 ms after a save.
constexpr int reloadCloseDelayMs = 800;

// The ghost row: the real game on a level with --ghost and the longest run a run file may
// hold, written beside it, traced in the open window before play.
struct GhostTrace {
    double runMb = -1;            // the run file's size
    int runTicks = 0;             // the ticks the trace plays
    double windowMs = -1;         // from the start to the window shown
    double titleMs = -1;          // from the start to the title screen: play can start
    double updatesPerSecond = -1; // the window's updates meanwhile
};
// Writes the run into the level's folder, starts the game there with it and times the
// trace; the game is gone afterwards.
bool timeGhostTrace(const std::string& gamePath, const BenchLevel& level, GhostTrace& trace,
                    std::string& error);

// The flat rows' start: `kelvane "level editor/blueprint.png"`, the level named on the command
// line, in the level's folder.
struct NamedStart {
    double windowMs = -1; // from the start to the window shown
    double titleMs = -1;  // from the start to the title screen: the level is loaded
};
// Starts the game so and times its start; the game is gone afterwards.
bool timeNamedStart(const std::string& gamePath, const BenchLevel& level, NamedStart& start,
                    std::string& error);

// Ends the game, wherever it is, and removes its scratch folder.
void stopRealGame();
