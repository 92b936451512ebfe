// How the run being recorded or played has gone so far: its ticks, its goal, its damages,
// counted the same way for both so a replay's end can be held against the recording's.
#pragma once

#include "app/runs/run_file.h"

// Ticks run since start-up: the number of the tick that runs next.
extern int ticksRun;
// How the run recorded or played has gone so far (the ticks, the goal, the damages).
extern RunEnd runSoFar;

// The run begins with the next tick: its tick 0.
void beginRunCount();
// The number of the tick that runs next, counted from the run's tick 0.
int runTick();
// Counts the tick that just ran: a new damage before the goal, the goal's first tick.
void countRunTick();
