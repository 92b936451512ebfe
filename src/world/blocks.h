// Movable blocks: each tick a block that is not carried falls, lands on the grid,
// or rests on its support.
#pragma once

#include <cstddef>

// Whether a block with its top-left corner at level (x, y) would touch a wall or another
// uncarried block; probes the bottom-left pixel only, skipping the block with index self.
bool blockHitsSolid(int x, int y, std::size_t self);
// Moves every block that is not carried one tick.
void updateBlocks();
