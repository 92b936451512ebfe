// What touches the bot and what follows: the overlap test, the window-bounds check,
// and the walk back to the start after damage.
#pragma once

// How many pixels per tick the damaged bot walks back along each axis.
constexpr int walkBackSteps = 6;

// Whether a 30 x 30 box at screen (boxX, boxY) touches the bot; with damage true a touch
// also gives the bot its damaged look and stops its vertical motion.
bool overlapsPlayer(int boxX, int boxY, bool damage);
// Both halves of the return after damage are done and the level and the bot restart in
// this tick or the next: no part of a new damage may start.
bool restartDue();
// Damages the bot once it has left the window.
void checkOutOfBounds();
// The last stage of every bot tick: walk back while damaged (when `walks`: not while paused),
// or the pending reset.
void settlePlayer(bool walks);
