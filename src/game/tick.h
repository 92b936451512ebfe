// One tick of the game, drawing nothing: the title demo's step, or a play step of the world
// and the bot, then the notices' countdown and the tick's list of events. What the picture
// needs is left in the frame record (world/play_state.h); ui/frame draws it.
#pragma once

// Runs one tick of the game on the play state.
void tickGame();
// The two shares of a play tick, in this order: the world's (spike balls, blocks, the win
// test, the view's return after damage and a due restart), then the bot's (its move, its
// walk back or reset, and a pick-up or put-down).
void tickWorld();
void tickBot();
