// Damage and the return to the start. The bot walks back while the view scrolls back;
// each half takes one off damageCountdown, and at 0 the level and the bot restart.
#include "player/damage.h"

#include "common/state.h"
#include "player/player.h"
#include "world/level.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <SFML/Graphics/Rect.hpp>
#include <cmath>

static void showDamage() {
    setBodyAlpha(120);
    player.onGround = true;
    player.verticalSpeed = 0;
    jumpHeld = false;
}

bool overlapsPlayer(int boxX, int boxY, bool damage) {
    const sf::FloatRect bot(static_cast<float>(player.x), static_cast<float>(player.y), 30.f, 60.f);
    const bool touches = bot.contains(float(boxX), float(boxY)) ||
                         bot.contains(float(boxX + 29), float(boxY)) ||
                         bot.contains(float(boxX), float(boxY + 29)) ||
                         bot.contains(float(boxX + 29), float(boxY + 29));
    if (touches && damage) {
        showDamage();
    }
    return touches;
}

bool restartDue() {
    return damageCountdown == 0 && (scrollReturned || player.resetPending);
}

void checkOutOfBounds() {
    const bool outOfBounds =
        player.y > windowHeight || player.x < -15 || player.x > windowWidth + 15;
    // The tick that restarts the level starts no new damage: nothing would count it down.
    if (outOfBounds && damageCountdown == 0 && !restartDue()) {
        damageCountdown = 2;
        showDamage();
        noteEvent(player.y > windowHeight ? EventPitFall : EventDamage);
    }
}

static void walkBack() {
    for (int step = 0; step < walkBackSteps; ++step) {
        if (std::round(player.x) > playerStartX) {
            player.x -= 1;
        }
        if (std::round(player.x) < playerStartX) {
            player.x += 1;
        }
        // Vertically only once the bot stands in the start column.
        if (std::round(player.x) == playerStartX) {
            if (std::round(player.y) > playerStartY) {
                player.y -= 1;
            }
            if (std::round(player.y) < playerStartY) {
                player.y += 1;
            }
        }
    }
    if (std::round(player.x) == playerStartX && std::round(player.y) == playerStartY &&
        !player.resetPending) {
        --damageCountdown;
        player.resetPending = true;
        noteEvent(EventWalkBackEnd);
    }
}

void settlePlayer(bool walks) {
    if (damageCountdown > 0) {
        if (walks) {
            walkBack();
        }
    } else if (player.resetPending) {
        resetPlayer();
    }
}
