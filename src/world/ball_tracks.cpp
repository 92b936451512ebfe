// A track's round trip: from its left end a ball takes 12 moving ticks a tile to the right
// end, a tick to turn, as many back and a tick to turn again, so the ball's place is a
// phase of that period, and any tick's place is found without playing the ticks between.
#include "world/ball_tracks.h"

#include "world/play_state.h"

#include <algorithm>
#include <cmath>

std::vector<std::vector<BallLane>> ballLanes;
static std::size_t ballsIndexed = 0;

void indexSpikeBalls() {
    ballLanes.assign(levelRows, {});
    ballsIndexed = spikeBalls.size();
    // Other balls: which of them a crate binds is looked at afresh.
    playState.allBallsRebind = true;
    for (std::size_t i = 0; i < spikeBalls.size(); ++i) {
        const SpikeBall& ball = spikeBalls[i];
        const long row = long(std::floor(ball.y / tileSize));
        if (row < 0 || row >= levelRows) {
            continue;
        }
        ballLanes[std::size_t(row)].push_back(
            BallLane{long(std::floor(double(ball.minX) / tileSize)),
                     long(std::floor(double(ball.maxX) / tileSize)), i});
    }
    for (std::vector<BallLane>& lanes : ballLanes) {
        std::sort(lanes.begin(), lanes.end(), [](const BallLane& a, const BallLane& b) {
            return a.firstColumn < b.firstColumn;
        });
    }
}

void indexSpikeBallsIfChanged() {
    if (ballsIndexed != spikeBalls.size()) {
        indexSpikeBalls(); // a list of another length is another level's
    }
}

void ballsReaching(long first, long last, int firstRow, int lastRow,
                   std::vector<std::size_t>& out) {
    indexSpikeBallsIfChanged();
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, int(ballLanes.size()) - 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::vector<BallLane>& lanes = ballLanes[std::size_t(row)];
        // Tracks in a row are apart, so their last columns are sorted as their first ones.
        auto lane =
            std::lower_bound(lanes.begin(), lanes.end(), first, [](const BallLane& l, long column) {
                return l.lastColumn + 1 < column;
            });
        for (; lane != lanes.end() && lane->firstColumn - 1 <= last; ++lane) {
            if (lane->ball < spikeBalls.size()) {
                out.push_back(lane->ball);
            }
        }
    }
}

// One tick of a ball that nothing stops: on while short of the end it moves to, else a turn.
static void stepFreeBall(SpikeBall& ball) {
    const bool goOn =
        (ball.velocityX > 0 && ball.x < ball.maxX) || (ball.velocityX < 0 && ball.x > ball.minX);
    if (goOn) {
        ball.x += ball.velocityX;
    } else {
        ball.velocityX = -ball.velocityX;
    }
}

SpikeBall freeBallAfter(SpikeBall ball, long long ticks) {
    if (ticks <= 0) {
        return ball;
    }
    const double steps = (ball.x - ball.minX) / spikeBallSpeed;
    const long long span = (long long)(ball.maxX - ball.minX) / 5 * 2; // steps end to end
    const bool regular = std::abs(ball.velocityX) == spikeBallSpeed && ball.maxX >= ball.minX &&
                         (ball.maxX - ball.minX) % 5 == 0 && steps >= 0 && steps <= span &&
                         steps == std::floor(steps);
    if (!regular) {
        for (long long t = 0; t < ticks; ++t) {
            stepFreeBall(ball);
        }
        return ball;
    }
    // Phase 0 is at the left end heading right; span + 1 is at the right end heading left.
    const long long period = 2 * span + 2;
    const long long at = (long long)steps;
    const long long phase0 = ball.velocityX > 0 ? at : 2 * span + 1 - at;
    const long long phase = (phase0 + ticks % period) % period;
    if (phase <= span) {
        ball.x = ball.minX + spikeBallSpeed * double(phase);
        ball.velocityX = spikeBallSpeed;
    } else {
        ball.x = ball.maxX - spikeBallSpeed * double(phase - span - 1);
        ball.velocityX = -spikeBallSpeed;
    }
    return ball;
}
