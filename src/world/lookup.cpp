// The lookups look near the point and then ask each nearby square exactly what the scans
// ask every square, with rectangles built the same way, so rounding and edges agree.
// Probes are whole numbers and squares stand far inside float's exact range; a margin of
// columns around the point covers whatever the roundings do.
#include "world/lookup.h"

#include "world/level.h"

#include <SFML/Graphics/Rect.hpp>
#include <algorithm>
#include <cmath>

static long gridColumns() {
    return static_cast<long>(wallGrid.size() / levelRows);
}

bool wallTileAt(long column, long row) {
    if (column < 0 || row < 0 || column >= gridColumns() || row >= levelRows) {
        return false;
    }
    return wallGrid[std::size_t(row) * std::size_t(gridColumns()) + std::size_t(column)] != 0;
}

bool wallContains(sf::Vector2f point, int shiftX) {
    const double column = std::floor((double(point.x) - shiftX) / tileSize);
    const double row = std::floor(double(point.y) / tileSize);
    // Far outside the level no wall is near; this also keeps the casts below in range.
    if (column < -1 || column > gridColumns() || row < -1 || row > levelRows) {
        return false;
    }
    for (long r = long(row) - 1; r <= long(row) + 1; ++r) {
        for (long c = long(column) - 1; c <= long(column) + 1; ++c) {
            if (!wallTileAt(c, r)) {
                continue;
            }
            // As the scans build it: the level place in double, shifted, then made float.
            const sf::FloatRect rect(float(double(tileSize * c) + shiftX),
                                     float(double(tileSize * r)), float(tileSize), float(tileSize));
            if (rect.contains(point)) {
                return true;
            }
        }
    }
    return false;
}

static bool counts(const Block& block, BlockFilter filter) {
    return filter == UncarriedBlocks ? !block.carried : block.velocityY == blockRestVelocity;
}

static std::vector<BlockPlace>::const_iterator firstPlaceFrom(double column) {
    return std::lower_bound(blockIndex.begin(), blockIndex.end(), column,
                            [](const BlockPlace& place, double key) { return place.column < key; });
}

void blocksInColumns(double first, double last, std::vector<std::size_t>& out) {
    for (auto place = firstPlaceFrom(first); place != blockIndex.end() && place->column <= last;
         ++place) {
        if (place->index < blocks.size()) {
            out.push_back(place->index);
        }
    }
}

std::size_t firstBlockContaining(sf::Vector2f point, int shiftX, BlockFilter filter,
                                 std::size_t skip) {
    // Only a block whose left edge lies in the probe's column or the one before can hold
    // it (one off the grid reaches into the next column); one more each side absorbs
    // any rounding. A stale index (blocks removed) skips indices beyond the list.
    const double column = std::floor((double(point.x) - shiftX) / tileSize);
    const auto first = firstPlaceFrom(column - 2);
    std::size_t found = blocks.size();
    for (auto place = first; place != blockIndex.end() && place->column <= column + 1; ++place) {
        const std::size_t i = place->index;
        if (i >= found || i == skip || !counts(blocks[i], filter)) {
            continue;
        }
        const Block& block = blocks[i];
        if (sf::FloatRect(float(block.x + shiftX), float(block.y), 30.f, 30.f).contains(point)) {
            found = i;
        }
    }
    return found;
}
