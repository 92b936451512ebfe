// In-process timing: the game's own window, pictures and tick code, one tick and its
// display at a time on the game's 34 ms rhythm, timed with the process's CPU clock, which
// counts every thread (the OpenGL driver's rasterizer threads as well as this one), or for
// the flat rows with the main thread's own.
#pragma once

#include "levels.h"

#include <string>

// Opens the game's window; the first time also loads its pictures and font from
// sourceRoot, as start-up does. False (having said why) when there is no display.
bool openBenchWindow(const std::string& sourceRoot);
// What the OpenGL driver calls itself ("llvmpipe (LLVM ...)").
std::string rendererName();
// Closes the window.
void closeBenchWindow();

// Loads the level from its folder and shows the title screen as start-up leaves it.
bool enterLevel(const BenchLevel& level, std::string& error);
// Space on the title screen, then Escape in play: the real key rules take the game there.
bool startPlay(std::string& error);
bool pausePlay(std::string& error);
// Ticks the screen shown for a moment, so that its first-time work (glyphs, shader
// variants) stays out of the runs.
void warmUpScreen();
// One run of the screen shown: its ticks with their displays for BENCH_RUN_SECONDS (at
// least one). CPU milliseconds per tick.
double timeScreen();
// Runs of the floor, the cheapest frame (the background picture drawn and the window
// displayed, 30 times a second), alternating with runs of the screen shown, so both meet
// the same load: the medians of CPU milliseconds per floor frame and per tick. False
// when play did not stay plain standing play.
bool timeScreenAndFloor(double& tickMs, double& floorMs, std::string& error);
// Play with D held, the bot running right: runs of its ticks with their displays, each for
// BENCH_RUN_SECONDS, timed by the main thread's own CPU clock alone, so the OpenGL driver's
// threads do not count. The median CPU milliseconds per tick.
double timeRunningMainThread();
