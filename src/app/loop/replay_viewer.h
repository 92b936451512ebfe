// A replay watched in the window: its pace (paused, slower or faster than real time) and its
// jumps, served for the scheduler from the requests of its controls (ui/replay_controls); a
// jump back plays the run again from the fresh start, so it stays tick-exact however watched.
#pragma once

#include "app/runs/run_file.h"

// Starts `run` in the window from the next tick, with the level's crates and balls kept as
// they are now (the fresh start's) for a jump back, at real speed and playing.
void beginReplay(const GameRun& run);
// Whether a jump or step waits to be served (or a long jump is under way).
bool replayJumpWaiting();
// Goes on with the jump: the ticks up to its target run (ticks draw nothing; the main loop
// draws the target's picture). A jump back starts the game and the run over first. Stops after
// `budgetMs` of the loop's clock and goes on at the next call; true once the target has run.
bool goOnWithReplayJump(int budgetMs);
// One of the scheduler's slots of a paced replay: none while paused, a tick every few slots
// below real speed, several above it, the picture of the last shown. True when a tick ran, or
// when the pause or the speed changed: the window then shows the mark anew.
bool runReplaySlot();
