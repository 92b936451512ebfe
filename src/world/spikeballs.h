// Spike balls: each patrols its track at 2.5 pixels a tick, turns at the track's ends
// and at blocks, and damages the bot on touch.
#pragma once

#include "world/level.h"

#include <cstddef>
#include <vector>

// Whether a ball with its top-left corner at screen (sx, sy) runs into an uncarried block.
bool spikeBallHitsBlock(int sx, int sy);
// Moves every ball one step along its track: those near the view and those with a crate
// near their track by the step itself, the rest by keeping to their round trip.
void moveSpikeBalls();
// Damages the bot where a ball touches it, paused or not.
void touchSpikeBalls();

// Ball `index` where it is now. spikeBalls holds a ball far from the view and from every
// crate as it was when last looked at; this is where it has got to since.
SpikeBall spikeBallNow(std::size_t index);
// Brings every ball in spikeBalls up to date, for whatever reads them all.
void settleSpikeBalls();
// Every ball where it is now, to be put back later by putSpikeBalls.
std::vector<SpikeBall> spikeBallsNow();
// Puts back balls as spikeBallsNow gave them.
void putSpikeBalls(const std::vector<SpikeBall>& balls);
