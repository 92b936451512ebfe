// Restarting the level and the world's share of each play tick, in drawing order:
// background, walls, spike balls, blocks, goal squares, then the damage panel.
#include "world/play.h"

#include "common/state.h"
#include "player/damage.h"
#include "resources/textures.h"
#include "ui/draw.h"
#include "world/blocks.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/lookup.h"
#include "world/play_state.h"
#include "world/spikeballs.h"

#include <cmath>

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

static void drawBackground() {
    // Two copies a window's width apart follow the scroll, so a picture as wide as the
    // window repeats seamlessly.
    const int r = scrollX % windowWidth;
    // A start near the level's left edge shifts the view right: a third copy covers the
    // strip left of it, which would otherwise keep the title screen's old pixels.
    if (r > 0) {
        drawSprite("background", r - windowWidth, 0);
    }
    drawSprite("background", r, 0);
    drawSprite("background", r + windowWidth, 0);
}

static void testWin() {
    for (const GoalTile& goal : goalTiles) {
        const int sx = static_cast<int>(goal.x + scrollX);
        const int sy = static_cast<int>(goal.y);
        if (overlapsPlayer(sx, sy, false) && damageCountdown == 0) {
            levelWon = true;
        }
    }
}

static void drawWalls() {
    if (!cullOffscreen) {
        for (const WallTile& wall : walls) {
            drawSprite("wall", scrollX + wall.x, wall.y);
        }
        return;
    }
    // Row by row through the grid's columns in view: the list's scan order, restricted
    // to the walls that show. A column either side absorbs the rounding of the bounds.
    const long first = static_cast<long>(std::floor(double(-tileSize - scrollX) / tileSize)) - 1;
    const long last = static_cast<long>(std::ceil(double(windowWidth - scrollX) / tileSize)) + 1;
    for (long row = 0; row < levelRows; ++row) {
        for (long column = first; column <= last; ++column) {
            const double x = double(tileSize * column);
            if (wallTileAt(column, row) && tileShows(scrollX + x)) {
                drawSprite("wall", scrollX + x, double(tileSize * row));
            }
        }
    }
}

static void drawGoals() {
    drawColor = sf::Color(0, 255, 0, 170);
    for (const GoalTile& goal : goalTiles) {
        const int x = static_cast<int>(goal.x + scrollX);
        if (tileShows(x)) {
            fillRect(x, static_cast<int>(goal.y), goal.width, goal.height);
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

static void drawDamagePanel() {
    drawColor = sf::Color(100, 100, 100, 220);
    fillRect(490, 50, 220, 50);
    drawColor = sf::Color(0, 0, 0, 255);
    drawOutline(490, 50, 220.0f, 50.0f);

    Label message("Bot Damaged!", 0, 0);
    message.color = sf::Color(255, 0, 0, 255);
    message.alignment = AlignCenter;
    message.drawAt(600, 55);
}

// The view's half of the damage sequence: it returns to the start, or, once both halves
// are done, the level restarts.
static void settleDamage() {
    // A spike ball may have started the damage earlier in this very tick.
    const int countdown = damageCountdown;
    if (countdown > 0) {
        if (!paused) {
            returnView(countdown);
        }
        drawDamagePanel();
    } else if (scrollReturned) {
        resetLevel();
    }
}

void playFrame() {
    drawBackground();
    drawWalls();
    moveSpikeBalls();
    touchSpikeBalls();
    drawSpikeBalls();
    updateBlocks();
    drawBlocks();
    testWin();
    drawGoals();
    settleDamage();
}
