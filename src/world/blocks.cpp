// Block gravity: a growing fall up to 15 pixels a tick, a snap to the grid on landing,
// and a drop onto whatever supports the block. Only crates that may move are stepped: a
// resting crate whose probe found its support finds it again until its column changes.
#include "world/blocks.h"

#include "common/state.h"
#include "world/level.h"
#include "world/lookup.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <SFML/System/Vector2.hpp>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

bool blockHitsSolid(int x, int y, std::size_t self) {
    // Blocks stand in grid columns, so the left column speaks for the whole bottom edge.
    const sf::Vector2f probe(static_cast<float>(x), static_cast<float>(y + 29));
    return wallContains(probe, 0) ||
           firstBlockContaining(probe, 0, UncarriedBlocks, self) < blocks.size();
}

static void landBlock(Block& block, std::size_t index) {
    // A crate set going by a restart or a put-down first rises a pixel and settles back: only
    // one that moved down before it landed has fallen.
    if (block.velocityY < blockLiftVelocity - blockStartAcceleration) {
        noteEvent(EventCrateLanding, -block.velocityY);
    }
    block.y = std::round(block.y / tileSize) * tileSize;
    // Look down for the support, but never past the bottom of the window: a block pushed
    // into a solid over an empty column would otherwise search for ever.
    const double lowestTop = (levelRows - 1) * tileSize;
    while (block.y < lowestTop &&
           !blockHitsSolid(static_cast<int>(block.x), static_cast<int>(block.y + 2.0), index)) {
        block.y += tileSize;
    }
    block.velocityY = blockRestVelocity;
    block.fallAcceleration = blockStartAcceleration;
}

static void updateBlock(Block& block, std::size_t index) {
    const bool hit = blockHitsSolid(static_cast<int>(block.x),
                                    static_cast<int>(block.y - block.velocityY), index);
    if (!hit) {
        block.y -= block.velocityY;
        if (block.velocityY > blockTerminalVelocity) {
            block.velocityY -= block.fallAcceleration;
            block.fallAcceleration += block.fallAccelerationStep;
        } else {
            block.velocityY = blockTerminalVelocity;
        }
    } else if (block.velocityY != blockRestVelocity) {
        landBlock(block, index);
    }
}

static double columnOf(const Block& block) {
    return std::floor(block.x / tileSize);
}

// The crates a change in `column` may concern: their probes look at that column, or, far
// out where floats round, at the one beside it.
static void blocksAround(double column, std::vector<std::size_t>& out) {
    blocksInColumns(column - 1, column + 1, out);
}

// The balls look at the column before their next step. A list no ball stage has read in a
// long while (blocks stepped alone) gives way to a look at every ball.
static void noteChangedColumn(double column) {
    std::vector<double>& columns = playState.changedColumns;
    if (columns.size() > blocks.size() + 64) {
        columns.clear();
        playState.allBallsRebind = true;
    }
    if (!playState.allBallsRebind) {
        columns.push_back(column);
    }
}

void noteBlockMoved(std::size_t index, double oldColumn) {
    std::vector<std::size_t>& waking = playState.wakingBlocks;
    blocksAround(oldColumn, waking);
    blocksAround(columnOf(blocks[index]), waking);
    waking.push_back(index);
    std::sort(waking.begin(), waking.end());
    waking.erase(std::unique(waking.begin(), waking.end()), waking.end());
    noteChangedColumn(oldColumn);
    noteChangedColumn(columnOf(blocks[index]));
}

// This tick's crates, smallest index first, in a heap that takes more as the tick goes on.
static std::vector<std::size_t> due;

static void addDue(std::size_t index) {
    due.push_back(index);
    std::push_heap(due.begin(), due.end(), std::greater<std::size_t>());
}

static void gatherDue() {
    due.clear();
    if (playState.allBlocksWake) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            due.push_back(i);
        }
    } else {
        due = playState.wakingBlocks;
        long first = 0;
        long last = 0;
        nearColumns(first, last);
        blocksInColumns(double(first), double(last), due);
    }
    std::make_heap(due.begin(), due.end(), std::greater<std::size_t>());
    playState.wakingBlocks.clear();
    playState.allBlocksWake = false;
}

// A crate that moved: the ones after it in the list see it in this tick, as a straight
// pass would show them, the ones before it in the next.
static void wakeAround(std::size_t index, std::vector<std::size_t>& next) {
    const double column = columnOf(blocks[index]);
    std::vector<std::size_t> around;
    blocksAround(column, around);
    for (std::size_t other : around) {
        if (other > index) {
            addDue(other);
        } else if (other < index) {
            next.push_back(other);
        }
    }
    noteChangedColumn(column);
}

void updateBlocks() {
    // In list order: a block lands on the ones before it as they stand after this tick.
    gatherDue();
    std::vector<std::size_t> next;
    std::size_t last = blocks.size();
    while (!due.empty()) {
        std::pop_heap(due.begin(), due.end(), std::greater<std::size_t>());
        const std::size_t i = due.back();
        due.pop_back();
        if (i == last || i >= blocks.size() || blocks[i].carried) {
            continue;
        }
        last = i;
        Block& block = blocks[i];
        const Block before = block;
        updateBlock(block, i);
        const bool moved = block.y != before.y || block.velocityY != before.velocityY ||
                           block.fallAcceleration != before.fallAcceleration;
        if (moved) {
            wakeAround(i, next);
        }
        // Falling, or landed in this tick: it probes again. At rest and unmoved, it sleeps.
        if (moved || block.velocityY != blockRestVelocity) {
            next.push_back(i);
        }
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    playState.wakingBlocks.swap(next);
}
