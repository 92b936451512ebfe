// The bot's tick, stage by stage. Every speed is in pixels per tick and the level
// scrolls by whole pixels while on-screen moves keep the fractional speed.
#include "player/movement.h"

#include "common/state.h"
#include "player/damage.h"
#include "player/player.h"
#include "world/level.h"
#include "world/lookup.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <SFML/System/Vector2.hpp>
#include <algorithm>
#include <cmath>

bool solidAt(int x, int y, int height) {
    const sf::Vector2f probes[6] = {
        {float(x), float(y)},
        {float(x + 29), float(y)},
        {float(x), float(y + height - 1)},
        {float(x + 29), float(y + height - 1)},
        {float(x), float(y + height / 2 - 1)},
        {float(x + 29), float(y + height / 2 - 1)},
    };
    for (const sf::Vector2f& probe : probes) {
        if (wallContains(probe, scrollX) ||
            firstBlockContaining(probe, scrollX, UncarriedBlocks, skipNone) < blocks.size()) {
            return true;
        }
    }
    return false;
}

bool canScroll(int delta) {
    return (scrollX > windowWidth - levelWidth && delta < 0) || (scrollX < 0 && delta > 0);
}

void scrollLevel(int delta) {
    // The level always covers the window, but a view that starts beyond that range (a
    // start near an edge, a level narrower than the window) comes back by ordinary steps:
    // no step moves the view further than the step asked for.
    const int highest = std::max(0, scrollX);
    const int lowest = std::min(windowWidth - levelWidth, scrollX);
    scrollX = std::clamp(scrollX + delta, lowest, highest);
}

// Momentum is lost only after six ticks in a row in which neither bot nor level moved.
static void checkStillness() {
    const int xs = static_cast<int>(player.x) + scrollX;
    const int ys = static_cast<int>(player.y) + scrollX;
    if (xs == player.lastXSignature && ys == player.lastYSignature) {
        ++player.stillTicks;
        if (player.stillTicks > 5) {
            player.speed = startSpeed;
            player.speedStep = startSpeedStep;
            player.stillTicks = 0;
        }
    } else {
        player.stillTicks = 0;
    }
    player.lastXSignature = xs;
    player.lastYSignature = ys;
}

static void accelerate() {
    if (player.speed < 7.2) {
        player.speed += player.speedStep;
        player.speedStep += player.speedStepGrowth;
    }
}

static void moveHorizontally() {
    const double s = player.speed;
    const int whole = static_cast<int>(s);
    if (moveLeftHeld && !moveRightHeld) {
        if (!solidAt(static_cast<int>(player.x - s), static_cast<int>(player.y), 60)) {
            if (player.x > scrollMarkLeft) {
                player.x -= s;
            } else if (canScroll(whole)) {
                scrollLevel(whole);
            } else {
                player.x -= s;
            }
            accelerate();
        }
        player.facingRight = false;
    } else if (moveRightHeld && !moveLeftHeld) {
        if (!solidAt(static_cast<int>(player.x + s), static_cast<int>(player.y), 60)) {
            if (player.x < scrollMarkRight) {
                player.x += s;
            } else if (canScroll(-whole)) {
                scrollLevel(-whole);
            } else {
                player.x += s;
            }
            accelerate();
        }
        player.facingRight = true;
    }
}

static bool groundBelow() {
    return solidAt(static_cast<int>(player.x), static_cast<int>(player.y + 2), 60);
}

static void startJumpOrFall() {
    if (jumpHeld) {
        if (player.onGround) {
            player.verticalSpeed = 1.0;
            player.verticalAccel = 4.0;
            player.verticalAccelStep = -0.7;
            player.onGround = false;
            noteEvent(EventJump);
        }
    } else if (player.onGround && !groundBelow()) {
        player.verticalSpeed = -1.0;
        player.verticalAccel = -0.5;
        player.verticalAccelStep = -1.0;
        player.onGround = false;
    }
}

static void applyFastFall() {
    if (fallFastHeld) {
        player.verticalSpeed = -24.0;
        fallFastHeld = false;
    }
}

static void land() {
    noteEvent(EventLanding, -player.verticalSpeed);
    player.onGround = true;
    jumpHeld = false;
    player.y = std::round(player.y / tileSize) * tileSize;
    // Step down to the support; give up below the window, where the bounds check
    // damages the bot (a head stuck in a falling block over a pit finds no support).
    while (!groundBelow() && player.y <= windowHeight) {
        player.y += tileSize;
    }
}

static void moveVertically() {
    if (player.onGround) {
        return;
    }
    const double v = player.verticalSpeed;
    const double ny = player.y - v;
    const int x = static_cast<int>(player.x);
    bool free;
    if (!solidAt(x, static_cast<int>(ny), 30) && v > 0) {
        free = true;
    } else {
        free = !solidAt(x, static_cast<int>(ny), 60);
    }

    if (free) {
        player.y = ny;
        if (v > -24) {
            player.verticalSpeed = v + player.verticalAccel;
            player.verticalAccel += player.verticalAccelStep;
            if (player.verticalAccel < -4) {
                player.verticalAccel = -4;
            }
            if (player.verticalSpeed < -24) {
                player.verticalSpeed = -24;
            }
        } else {
            player.verticalSpeed = -24;
        }
    } else if (v > 0) {
        // Head bump: the top of the bot goes to the grid line under the obstacle.
        player.y = std::ceil(ny / tileSize) * tileSize;
        player.verticalSpeed = -1.0;
        player.verticalAccel = -3.0;
    } else {
        land();
    }
}

void stepPlayer() {
    if (damageCountdown != 0) {
        return;
    }
    checkStillness();
    moveHorizontally();
    startJumpOrFall();
    applyFastFall();
    moveVertically();
    checkOutOfBounds();
}
