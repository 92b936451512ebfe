// The count of a run's ticks, damages and goal.
#include "app/runs/progress.h"

#include "world/play_state.h"

int ticksRun = 0;
RunEnd runSoFar;

// Where the run began, in ticksRun: its tick 0.
static int runStartTick = 0;
// The bot was damaged after the last tick, so a damage is counted once.
static bool damagedLastTick = false;

void beginRunCount() {
    runStartTick = ticksRun;
    runSoFar = RunEnd{};
    damagedLastTick = false;
}

int runTick() {
    return ticksRun - runStartTick;
}

void countRunTick() {
    // The damages before the goal (all of them without one), and the goal's first tick.
    const bool damaged = damageCountdown != 0;
    if (damaged && !damagedLastTick && runSoFar.goalTick < 0) {
        ++runSoFar.damages;
    }
    damagedLastTick = damaged;
    if (levelWon && runSoFar.goalTick < 0) {
        runSoFar.goalTick = runTick();
    }
    runSoFar.ticks = runTick() + 1;
}
