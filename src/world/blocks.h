// Movable blocks: each tick a block that is not carried falls, lands on the grid,
// or rests on its support.
#pragma once

#include <cstddef>

// Whether a block with its top-left corner at level (x, y) would touch a wall or another
// uncarried block; probes the bottom-left pixel only, skipping the block with index self.
bool blockHitsSolid(int x, int y, std::size_t self);
// Moves every block that is not carried one tick. A crate at rest on its support is left
// alone until something changes in its column or the next ones, or it comes near the view:
// stepped, it would stay as it is.
void updateBlocks();
// A block was taken up, put down or moved sideways by the bot (from oldColumn): the crates
// around it look again in the next tick, and so do the balls whose tracks reach it.
void noteBlockMoved(std::size_t index, double oldColumn);
