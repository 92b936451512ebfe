// The load row: how long the game takes to read a level from its blueprint file into the
// level's records, and how much memory that takes at its peak, each load in a process of its
// own so that nothing else it did counts.
#pragma once

#include "levels.h"

#include <string>

// Loads the level from its folder as the game does at start-up (the file read, decoded,
// checked and scanned), BENCH_REPEATS times: the median wall-clock milliseconds, and the
// largest rise of the resident memory over what it was before the load, in MB.
bool timeLoad(const BenchLevel& level, double& loadMs, double& peakMb, std::string& error);
