// In-process timing: the game's own window, pictures and tick code, one tick and its
// display at a time on the game's 34 ms rhythm, timed with the process's CPU clock, which
// counts every thread (the OpenGL driver's rasterizer threads as well as this one).
#pragma once

#include "levels.h"

#include <string>

// CPU milliseconds of one tick with its display, per screen, and of one floor frame
// measured alongside the play ticks; negative when not measured.
struct TickCosts {
    double play = -1;
    double pause = -1;
    double title = -1;
    double floor = -1;
};

// Opens the game's window; the first time also loads its pictures and font from
// sourceRoot, as start-up does. False (having said why) when there is no display.
bool openBenchWindow(const std::string& sourceRoot);
// What the OpenGL driver calls itself ("llvmpipe (LLVM ...)").
std::string rendererName();
// Loads the level from its folder and ticks its title, play and pause screens in turn,
// reached through the real key rules. Runs of the floor, the cheapest frame (the
// background picture drawn and the window displayed, 30 times a second), alternate with
// the play runs, so both meet the same load. False, with the reason in `error`, when a
// screen could not be reached.
bool measureLevel(const BenchLevel& level, TickCosts& costs, std::string& error);
