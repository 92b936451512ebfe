// Block gravity: a growing fall up to 15 pixels a tick, a snap to the grid on landing,
// and a drop onto whatever supports the block.
#include "world/blocks.h"

#include "common/state.h"
#include "world/level.h"
#include "world/lookup.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <SFML/System/Vector2.hpp>
#include <cmath>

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

void updateBlocks() {
    // In list order: a block lands on the ones before it as they stand after this tick.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!blocks[i].carried) {
            updateBlock(blocks[i], i);
        }
    }
}
