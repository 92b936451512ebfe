// The replay row: the shipped winning run watched in the game's own window in the bench's
// process, and its time bar clicked back from the goal, as far back as a jump that is not a
// jump home goes: the run played again from the fresh start with nothing drawn, then the
// tick clicked drawn and displayed.
#pragma once

#include <string>

struct ReplayJump {
    int ticks = 0;       // the run's ticks
    int jumpTicks = 0;   // the ticks a jump plays again
    double jumpMs = -1;  // real milliseconds from the click to the display, median
    double worstMs = -1; // and the slowest
};

// Times the jump BENCH_REPEATS times in the window open, on the level and run of the source
// tree; false with `error` when the run cannot be read or the jump lands anywhere else.
bool timeReplayJump(const std::string& sourceRoot, ReplayJump& result, std::string& error);
