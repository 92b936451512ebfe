// Spike-ball patrols and the damage a touch starts. The view's return speed grows with
// the distance to the start, so the way back never takes much more than 200 ticks.
#include "world/spikeballs.h"

#include "common/state.h"
#include "player/damage.h"
#include "world/level.h"
#include "world/lookup.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <SFML/System/Vector2.hpp>
#include <algorithm>
#include <cstdlib>

bool spikeBallHitsBlock(int sx, int sy) {
    // B lies one pixel beyond the ball's right edge, A is its own left pixel.
    const sf::Vector2f a(static_cast<float>(sx), static_cast<float>(sy));
    const sf::Vector2f b(static_cast<float>(sx + 30), static_cast<float>(sy));
    return firstBlockContaining(a, scrollX, UncarriedBlocks, skipNone) < blocks.size() ||
           firstBlockContaining(b, scrollX, UncarriedBlocks, skipNone) < blocks.size();
}

static void moveBall(SpikeBall& ball) {
    const bool goOn =
        (ball.velocityX > 0 && ball.x < ball.maxX) || (ball.velocityX < 0 && ball.x > ball.minX);
    if (!goOn) {
        ball.velocityX = -ball.velocityX;
        return;
    }
    const int sx = static_cast<int>(ball.velocityX + ball.x + scrollX);
    const int sy = static_cast<int>(ball.y);
    if (spikeBallHitsBlock(sx, sy)) {
        ball.velocityX = -ball.velocityX;
    } else {
        ball.x += ball.velocityX;
    }
}

void moveSpikeBalls() {
    for (SpikeBall& ball : spikeBalls) {
        moveBall(ball);
    }
}

void touchSpikeBalls() {
    // The touch counts even while paused. Not while the restart is due (both halves of the
    // return done): a new damage there would find both halves already spent and never
    // restart, and its look would outlast the restart.
    const bool mayDamage = !restartDue();
    for (const SpikeBall& ball : spikeBalls) {
        const bool touched =
            overlapsPlayer(static_cast<int>(scrollX + ball.x), static_cast<int>(ball.y), mayDamage);
        if (touched && damageCountdown == 0 && mayDamage) {
            damageCountdown = 2;
            scrollReturnSpeed = std::max(6, std::abs(scrollX - startScrollX) / 175);
            noteEvent(EventDamage);
        }
    }
}
