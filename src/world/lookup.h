// Finding walls and blocks at a point without scanning the level: walls through the wall
// grid, blocks through the block index. Each answer is the one a scan of the whole list
// with sf::FloatRect::contains would give, edges, float rounding and list order included.
#pragma once

#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <vector>

// Which blocks a block lookup counts.
enum BlockFilter {
    UncarriedBlocks, // solid ones: every block not carried
    RestingBlocks,   // ones that may be picked up: velocityY at rest, carried or not
};

// The skip of a block lookup that skips no block.
constexpr std::size_t skipNone = static_cast<std::size_t>(-1);

// Whether the grid has a wall in this column and row; false outside the level.
bool wallTileAt(long column, long row);
// Whether a wall square, drawn shiftX pixels right of its level place, contains point.
bool wallContains(sf::Vector2f point, int shiftX);
// The lowest index of a block counted by filter, other than skip, whose square shifted
// shiftX pixels right contains point; blocks.size() when there is none.
std::size_t firstBlockContaining(sf::Vector2f point, int shiftX, BlockFilter filter,
                                 std::size_t skip);
// Appends to `out` the index of every block whose index column lies in first to last,
// carried or not, in column order.
void blocksInColumns(double first, double last, std::vector<std::size_t>& out);
