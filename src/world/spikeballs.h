// Spike balls: each patrols its track at 2.5 pixels a tick, turns at the track's ends
// and at blocks, and damages the bot on touch.
#pragma once

// Whether a ball with its top-left corner at screen (sx, sy) runs into an uncarried block.
bool spikeBallHitsBlock(int sx, int sy);
// Moves every ball one step along its track.
void moveSpikeBalls();
// Damages the bot where a ball touches it, paused or not.
void touchSpikeBalls();
