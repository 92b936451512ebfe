// Movable blocks: each tick a block that is not carried falls, lands on the grid,
// or rests on its support, and is drawn.
#pragma once

#include <cstddef>

// Fastest fall of a block, pixels per tick (as a velocity, downward is negative).
constexpr double blockTerminalVelocity = -15.0;
// velocityY of a block at rest.
constexpr double blockRestVelocity = -1.0;
// velocityY of a block set going by a restart or a put-down: it rises a pixel, then falls.
constexpr double blockLiftVelocity = 1.0;
// fallAcceleration of a block at rest or set going.
constexpr double blockStartAcceleration = 5.0;

// Whether a block with its top-left corner at level (x, y) would touch a wall or another
// uncarried block; probes the bottom-left pixel only, skipping the block with index self.
bool blockHitsSolid(int x, int y, std::size_t self);
// Moves every block that is not carried one tick, unless paused.
void updateBlocks();
// Draws every block that is not carried and shows in the window (see cullOffscreen).
void drawBlocks();
