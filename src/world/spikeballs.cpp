// Spike-ball patrols and the damage a touch starts. The view's return speed grows with
// the distance to the start, so the way back never takes much more than 200 ticks. A ball
// near the view or with a crate near its track takes the step every tick; the others keep
// to their round trip and are brought up to date when something looks at them.
#include "world/spikeballs.h"

#include "common/state.h"
#include "player/damage.h"
#include "world/ball_tracks.h"
#include "world/level.h"
#include "world/lookup.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <SFML/System/Vector2.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

static void bringUpToDate(SpikeBall& ball) {
    ball = freeBallAfter(ball, playState.ballClock - ball.settledAt);
    ball.settledAt = playState.ballClock;
}

SpikeBall spikeBallNow(std::size_t index) {
    SpikeBall ball = spikeBalls[index];
    bringUpToDate(ball);
    return ball;
}

void settleSpikeBalls() {
    for (SpikeBall& ball : spikeBalls) {
        bringUpToDate(ball);
    }
}

std::vector<SpikeBall> spikeBallsNow() {
    std::vector<SpikeBall> balls;
    balls.reserve(spikeBalls.size());
    for (std::size_t i = 0; i < spikeBalls.size(); ++i) {
        balls.push_back(spikeBallNow(i));
        balls.back().settledAt = 0;
    }
    return balls;
}

void putSpikeBalls(const std::vector<SpikeBall>& balls) {
    spikeBalls = balls;
    playState.ballClock = 0;
    for (SpikeBall& ball : spikeBalls) {
        ball.settledAt = 0;
    }
    playState.allBallsRebind = true;
}

// Scratch lists, kept so that a tick allocates nothing.
static std::vector<std::size_t> crates;
static std::vector<std::size_t> balls;

// Whether an uncarried crate stands where it could turn the ball: in its track's columns or
// the one beside each end, over a row the ball's top row crosses (a pixel to spare).
static bool crateNear(const SpikeBall& ball) {
    crates.clear();
    blocksInColumns(std::floor(double(ball.minX) / tileSize) - 1,
                    std::floor(double(ball.maxX) / tileSize) + 1, crates);
    for (std::size_t i : crates) {
        const Block& block = blocks[i];
        if (!block.carried && block.y > ball.y - tileSize - 1 && block.y < ball.y + 1) {
            return true;
        }
    }
    return false;
}

static void setBound(std::size_t index, bool bound) {
    std::vector<std::size_t>& list = playState.boundBalls;
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    const bool listed = at != list.end() && *at == index;
    if (bound && !listed) {
        list.insert(at, index);
    } else if (!bound && listed) {
        list.erase(at);
    }
}

// Before the balls step: each ball whose crates changed is bound or freed by the crates it
// now has. A ball bound now was free until now: the step brings it up to date first.
static void rebindBalls() {
    if (playState.allBallsRebind) {
        playState.boundBalls.clear();
        for (std::size_t i = 0; i < spikeBalls.size(); ++i) {
            if (crateNear(spikeBalls[i])) {
                playState.boundBalls.push_back(i);
            }
        }
    } else {
        balls.clear();
        for (double column : playState.changedColumns) {
            const long c = long(std::max(-2.0, std::min(column, 1e15)));
            ballsReaching(c, c, 0, levelRows - 1, balls);
        }
        std::sort(balls.begin(), balls.end());
        balls.erase(std::unique(balls.begin(), balls.end()), balls.end());
        for (std::size_t i : balls) {
            setBound(i, crateNear(spikeBalls[i]));
        }
    }
    playState.changedColumns.clear();
    playState.allBallsRebind = false;
}

void moveSpikeBalls() {
    indexSpikeBallsIfChanged();
    rebindBalls();
    const long long now = playState.ballClock;
    balls.clear();
    long first = 0;
    long last = 0;
    nearColumns(first, last);
    ballsReaching(first, last, 0, levelRows - 1, balls);
    balls.insert(balls.end(), playState.boundBalls.begin(), playState.boundBalls.end());
    for (std::size_t i : balls) {
        if (i >= spikeBalls.size() || spikeBalls[i].settledAt > now) {
            continue; // near and bound: stepped once
        }
        SpikeBall& ball = spikeBalls[i];
        bringUpToDate(ball);
        moveBall(ball);
        ball.settledAt = now + 1;
    }
    ++playState.ballClock;
}

// The columns and rows a ball must be in to touch the bot, with room to spare: only such a
// ball can have a corner inside the bot's box.
static void ballsNearBot(std::vector<std::size_t>& out) {
    const Player& bot = playState.player;
    const double levelColumns = double(levelWidth) / tileSize;
    const double column = std::floor((bot.x - scrollX) / tileSize);
    const double row = std::floor(bot.y / tileSize);
    if (!(column > -10 && column < levelColumns + 10 && row > -10 && row < levelRows + 10)) {
        return;
    }
    ballsReaching(long(column) - 2, long(column) + 2, int(row) - 2, int(row) + 3, out);
    std::sort(out.begin(), out.end());
}

void touchSpikeBalls() {
    // The touch counts even while paused. Not while the restart is due (both halves of the
    // return done): a new damage there would find both halves already spent and never
    // restart, and its look would outlast the restart.
    const bool mayDamage = !restartDue();
    balls.clear();
    ballsNearBot(balls);
    for (std::size_t i : balls) {
        const SpikeBall ball = spikeBallNow(i);
        const bool touched =
            overlapsPlayer(static_cast<int>(scrollX + ball.x), static_cast<int>(ball.y), mayDamage);
        if (touched && damageCountdown == 0 && mayDamage) {
            damageCountdown = 2;
            scrollReturnSpeed = std::max(6, std::abs(scrollX - startScrollX) / 175);
            noteEvent(EventDamage);
        }
    }
}
