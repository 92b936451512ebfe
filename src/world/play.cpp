// Restarting the level, and the world's own stages of a play tick (the spike balls' and the
// blocks' are theirs): what shows of the world, the win test, and the view's half of the
// damage sequence.
#include "world/play.h"

#include "common/state.h"
#include "player/damage.h"
#include "resources/textures.h"
#include "world/ball_tracks.h"
#include "world/blocks.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/lookup.h"
#include "world/play_events.h"
#include "world/play_state.h"
#include "world/spikeballs.h"

#include <algorithm>
#include <vector>

void loadWorldTextures() {
    loadTexture("background", assetPath("background.png"));
    loadTexture("enemy", assetPath("enemy.png"));
    loadTexture("block", assetPath("block.png"));
    loadTexture("wall", assetPath("wall.png"));
}

// Unlike resetLevel, it leaves the view, the pause, the crates and the balls as they stand.
void loadLevel() {
    damageCountdown = 0;
    levelWon = false;
    scrollReturned = false;
    openLevelFile();
}

// Crates go home uncarried and balls go to their track's low end. scrollReturnSpeed goes back to
// 6, the least a damage sets it to.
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
    // The clock and every settledAt go to 0 together, so each ball is owed no ticks.
    playState.ballClock = 0;
    for (SpikeBall& ball : spikeBalls) {
        ball.x = ball.minX;
        ball.velocityX = spikeBallSpeed;
        ball.settledAt = 0;
    }
    indexBlocks();
}

// A goal's x is a level x, and adding scrollX gives its screen x: 600 with scrollX -450 gives 150.
// No win is granted while damaged.
void testWin() {
    for (const GoalTile& goal : goalTiles) {
        const int sx = static_cast<int>(goal.x + scrollX);
        const int sy = static_cast<int>(goal.y);
        if (overlapsPlayer(sx, sy, false) && damageCountdown == 0) {
            levelWon = true;
        }
    }
}

// The view moves one pixel at a time toward the start, so it lands exactly on startScrollX. From
// 10 pixels away at speed 6 it takes two calls.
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
        // scrollReturned makes this happen once per damage: from 2 it leaves 1 for the other half.
        damageCountdown = countdown - 1;
    }
}

void settleDamage(bool viewMoves) {
    // A spike ball may have started the damage earlier in this very tick.
    const int countdown = damageCountdown;
    // It is set from the value read on entry, so the panel still shows in the tick the view's half
    // ends.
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

// The balls and crates in or next to the view, in list order: nothing else can show.
static std::vector<std::size_t> shownBalls;
static std::vector<std::size_t> shownCrates;

// Without culling every index is listed. With it, only what the lookups find in the near columns,
// over every row, is listed.
static void gatherShown() {
    shownBalls.clear();
    shownCrates.clear();
    if (!cullOffscreen) {
        for (std::size_t i = 0; i < spikeBalls.size(); ++i) {
            shownBalls.push_back(i);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            shownCrates.push_back(i);
        }
        return;
    }
    long first = 0;
    long last = 0;
    nearColumns(first, last);
    ballsReaching(first, last, 0, levelRows - 1, shownBalls);
    blocksInColumns(double(first), double(last), shownCrates);
    // Sorted back into list order, the drawing order the frame record keeps.
    std::sort(shownBalls.begin(), shownBalls.end());
    std::sort(shownCrates.begin(), shownCrates.end());
}

void noteShownWorld() {
    gatherShown();
    frameRecord.ballsShown.clear();
    for (std::size_t i : shownBalls) {
        // A copy brought up to the ball clock: looking leaves spikeBalls unchanged.
        const SpikeBall ball = spikeBallNow(i);
        if (tileShows(scrollX + ball.x)) {
            frameRecord.ballsShown.push_back(ShownPlace{scrollX + ball.x, ball.y});
        }
    }
    frameRecord.cratesShown.clear();
    for (std::size_t i : shownCrates) {
        const Block& block = blocks[i];
        if (!block.carried && tileShows(scrollX + block.x)) {
            frameRecord.cratesShown.push_back(ShownPlace{scrollX + block.x, block.y});
        }
    }
}
