// Restarting the level and the world's share of each play tick, in drawing order:
// background, walls, spike balls, blocks, goal squares, then the damage panel.
#include "world/play.h"

#include "common/state.h"
#include "player/damage.h"
#include "resources/textures.h"
#include "ui/draw.h"
#include "world/blocks.h"
#include "world/level.h"
#include "world/spikeballs.h"

std::atomic<bool> levelWon{false};
int damageCountdown = 0;
bool scrollReturned = false;
int scrollReturnSpeed = 0;

void loadWorldTextures() {
    loadTexture("background", "assets/background.png");
    loadTexture("enemy", "assets/enemy.png");
    loadTexture("block", "assets/block.png");
    loadTexture("wall", "assets/wall.png");
}

void loadLevel() {
    damageCountdown = 0;
    levelWon = false;
    scrollReturned = false;
    loadBlueprint(blueprintPath);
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
        block.velocityY = 1.0;
        block.fallAcceleration = 5.0;
        block.carried = false;
    }
    for (SpikeBall& ball : spikeBalls) {
        ball.x = ball.minX;
        ball.velocityX = 2.5;
    }
}

static void drawBackground() {
    // Two copies 1200 apart follow the scroll, so a 1200-wide picture repeats seamlessly.
    const int r = scrollX % 1200;
    drawSprite("background", r, 0);
    drawSprite("background", r + 1200, 0);
}

static void drawGoalAndTestWin() {
    drawColor = sf::Color(0, 255, 0, 170);
    for (const GoalTile& goal : goalTiles) {
        const int sx = static_cast<int>(goal.x + scrollX);
        const int sy = static_cast<int>(goal.y);
        if (overlapsPlayer(sx, sy, false) && damageCountdown == 0) {
            levelWon = true;
        }
        fillRect(sx, sy, goal.width, goal.height);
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

void playFrame() {
    drawBackground();
    for (const WallTile& wall : walls) {
        drawSprite("wall", scrollX + wall.x, wall.y);
    }
    updateAndDrawSpikeBalls();
    updateAndDrawBlocks();
    drawGoalAndTestWin();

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
