// Playing with no real time: one tick at a time on the scripted clock, and a run played
// from the current state to its end or a condition. --verify, the tests, the gallery and
// the bench drive the real game this way.
#pragma once

#include "app/runs/run_file.h"

#include <functional>
#include <string>

// Whether the headless driver draws the window's picture after each tick, as the main loop
// does after a pass: the tests and the gallery look at it; --verify, the ghost trace and the
// bench draw nothing.
extern bool headlessDrawing;

// Runs one tick exactly as the main loop does (the scripted clock reaches the next slot and
// the scheduler runs the one tick due there), then draws its picture if headlessDrawing.
void tick();
void ticks(int count);

// Plays a run from the current state, a tick at a time, until it has run maxTicks ticks, or
// `until` holds after a tick. `afterEachTick` sees each tick's number. With the environment
// variable KELVANE_REPLAY_TRACE set ("1": every tick, "FROM:TO": that range) each tick's
// state goes to stderr, for designing and mending runs. Returns the ticks run.
int playRun(const GameRun& run, int maxTicks, const std::function<bool()>& until,
            const std::function<void(int)>& afterEachTick = nullptr);

// One line about the bot and what threatens it: level position, ground, speed, carrying,
// damage, and the nearest spike ball in the bot's rows. For reading runs, not for asserting.
std::string describeBotState(int tick);
