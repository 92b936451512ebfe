// Carrying blocks. A carried block stays in the list with its mark set: not solid,
// not moved and not drawn by the world; the bot's picture shows it instead.
#include "player/carry.h"

#include "common/input.h"
#include "common/state.h"
#include "player/movement.h"
#include "player/player.h"
#include "world/blocks.h"
#include "world/level.h"
#include "world/lookup.h"
#include "world/play_events.h"

#include <SFML/System/Vector2.hpp>
#include <cmath>

// Returns true only when a resting block covers one of the probes; only the first block found is
// marked carried, and false leaves every block as it was.
bool pickUpBlock(int px, int py) {
    // Lower probes before upper ones, the near column before the far one.
    const sf::Vector2f probes[4] = {
        {float(px), float(py + 30)},
        {float(px), float(py)},
        {float(px + 29), float(py + 30)},
        {float(px + 29), float(py)},
    };
    for (const sf::Vector2f& probe : probes) {
        const std::size_t found = firstBlockContaining(probe, scrollX, RestingBlocks, skipNone);
        // An index at or past the list's end means no block lies under this probe.
        if (found < blocks.size()) {
            blocks[found].carried = true;
            noteBlockMoved(found, std::floor(blocks[found].x / tileSize));
            return true;
        }
    }
    return false;
}

void placeCarriedBlock(int px, int py) {
    // The reach point in level pixels, snapped to a grid line ahead of the facing: px 100 and
    // scrollX -45 give c 4.83, so 150 facing right and 120 facing left.
    const double c = double(px - scrollX) / 30;
    const int gx = static_cast<int>(player.facingRight ? std::ceil(c) * 30 : std::floor(c) * 30);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Block& block = blocks[i];
        if (block.carried) {
            // Taken before x changes, so the column index can find the block where it stood.
            const double oldColumn = std::floor(block.x / tileSize);
            block.carried = false;
            block.x = gx;
            block.y = py;
            block.velocityY = blockLiftVelocity;
            block.fallAcceleration = blockStartAcceleration;
            moveBlockInIndex(i, oldColumn);
            noteBlockMoved(i, oldColumn);
        }
    }
}

void handlePlayerAction() {
    if (!actionRequested) {
        return;
    }
    // The reach point: 25 pixels beyond x on the facing side, 15 below the bot's top.
    const int px = static_cast<int>(player.facingRight ? player.x + 25 : player.x - 25);
    const int py = static_cast<int>(player.y + 15);
    if (player.carrying) {
        if (nowMs() - player.pickupTimeMs > putDownPauseMs && !solidAt(px, py, 30)) {
            placeCarriedBlock(px, py);
            player.carrying = false;
            noteEvent(EventPutDown);
        }
    } else if (pickUpBlock(px, py)) {
        player.carrying = true;
        player.pickupTimeMs = nowMs();
        noteEvent(EventPickUp);
    }
    // Cleared even when nothing was picked up or put down, so a refused request is not tried again
    // next tick.
    actionRequested = false;
}
