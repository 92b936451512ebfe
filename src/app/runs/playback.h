// Playing a run back: before each tick the items the run holds for it enter the input door
// as the inputs they were recorded from, and the rules' clock answers from the run, so a
// run plays the same way every time: in the window at its real speed (a replay), or with no
// window as fast as it can (--verify, the tests).
#pragma once

#include "app/runs/run_file.h"

#include <cstdint>

// Plays the run from the next tick on. With handOver set (a replay in the window) the
// player's devices take over when the run ends or stopPlayback is called.
void startPlayback(const GameRun& run, bool handOver);
// Plays the same run again from its first tick, its clock on the schedule it began on, so
// the game started over (loop/start.h) plays it exactly as the first time.
void restartPlayback();
void stopPlayback();
// A run plays in the window with a viewer (a replay), not with none (--verify, the tests).
bool playbackViewed();
// Whether the run played back has reached its end (its end line, or its last line when
// it has none).
bool playbackFinished();
// The last tick a run speaks of: the one before its end, or its last line's.
int lastRunTick(const GameRun& run);

// Before a played tick: the run's items for it, through the door.
void playTickItems();
// After a played tick: readings it did not make are dropped; a replay hands over at its end.
void finishPlayedTick();

// The clock as the rules read it, through the door: the run's readings while one plays,
// the devices' clock otherwise. The fresh start points the rules' clock (common/input.h) here.
std::int32_t readRuleClock();
