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
// Ends the game, wherever it is, and removes its scratch folder.
void stopRealGame();
