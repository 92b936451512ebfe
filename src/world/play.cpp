// Restarting the level, and the world's own stages of a play tick (the spike balls' and the
// blocks' are theirs): what shows of the world, the win test, and the view's half of the
// damage sequence.
#include "world/play.h"

#include "common/state.h"
#include "player/damage.h"
#include "resources/textures.h"
#include "world/blocks.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/play_events.h"
#include "world/play_state.h"
#include "world/spikeballs.h"

void loadWorldTextures() {
    loadTexture("background", assetPath("background.png"));
    loadTexture("enemy", assetPath("enemy.png"));
    loadTexture("block", assetPath("block.png"));
    loadTexture("wall", assetPath("wall.png"));
}

void loadLevel() {
    damageCountdown = 0;
    levelWon = false;
    scrollReturned = false;
    openLevelFile();
}

void resetLevel() {
    scrollX = startScrollX;
    damageCountdown = 0;
    levelWon = false;
    scrollReturned = false;
    paused = false;
    scrollReturnSpeed = 6;
    for (Block& block : blocks) {
        block.x = block.homeX;
        block.y = block.homeY;
        block.velocityY = blockLiftVelocity;
        block.fallAcceleration = blockStartAcceleration;
        block.carried = false;
    }
    for (SpikeBall& ball : spikeBalls) {
        ball.x = ball.minX;
        ball.velocityX = spikeBallSpeed;
    }
    indexBlocks();
}

void testWin() {
    for (const GoalTile& goal : goalTiles) {
        const int sx = static_cast<int>(goal.x + scrollX);
        const int sy = static_cast<int>(goal.y);
        if (overlapsPlayer(sx, sy, false) && damageCountdown == 0) {
            levelWon = true;
        }
    }
}

static void returnView(int countdown) {
    for (int step = 0; step < scrollReturnSpeed; ++step) {
        if (scrollX > startScrollX) {
            --scrollX;
        } else if (scrollX < startScrollX) {
            ++scrollX;
        }
    }
    if (scrollX == startScrollX && !scrollReturned) {
        scrollReturned = true;
        damageCountdown = countdown - 1;
    }
}

void settleDamage(bool viewMoves) {
    // A spike ball may have started the damage earlier in this very tick.
    const int countdown = damageCountdown;
    frameRecord.damagePanel = countdown > 0;
    if (countdown > 0) {
        if (viewMoves) {
            returnView(countdown);
        }
    } else if (scrollReturned) {
        resetLevel();
        noteRestart(RestartAfterDamage);
    }
}

void noteShownWorld() {
    frameRecord.ballsShown.clear();
    for (const SpikeBall& ball : spikeBalls) {
        if (tileShows(scrollX + ball.x)) {
            frameRecord.ballsShown.push_back(ShownPlace{scrollX + ball.x, ball.y});
        }
    }
    frameRecord.cratesShown.clear();
    for (const Block& block : blocks) {
        if (!block.carried && tileShows(scrollX + block.x)) {
            frameRecord.cratesShown.push_back(ShownPlace{scrollX + block.x, block.y});
        }
    }
}
