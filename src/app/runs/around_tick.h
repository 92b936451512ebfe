// What the runs do around each tick the scheduler runs: a played run's items go in before
// it, and after it the run's count moves on and a recording writes the tick's line.
#pragma once

void beforeTick();
void afterTick();
// One tick of the game between the two, the game's waiting actions served first.
void runOneTick();
