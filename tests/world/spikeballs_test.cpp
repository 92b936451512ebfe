// Spike-ball patrols: round trips and turns at the track's ends, blocks in the way (probed in
// screen coordinates), and the touch that starts the damage with its view return speed.
#include "common/state.h"
#include "player/player.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play.h"
#include "world/play_state.h"
#include "world/spikeballs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The balls' stages of a play tick as the tick runs them: a paused tick moves no ball, but
// a touch still counts.
void ballStages() {
    if (!paused) {
        moveSpikeBalls();
    }
    // Touching runs after moving, so it sees the ball's new x: a bot 31 pixels right of a ball at
    // 330 is missed in a paused tick but hit once the ball has stepped to 332.5.
    touchSpikeBalls();
}

// A start in column 20 scrolls the level by -390, so screen and level x differ.
const std::string startRow = std::string(20, '.') + "S";

// Far off to the top-left, the bot touches no ball until a test places it.
void parkBot() {
    player.x = -5000;
    player.y = -5000;
}

// A track of `tiles` tiles from level x 300 in row 5 (level y 150), and one block parked in
// the top-left corner for the tests that move it into the track.
void loadTrack(int tiles) {
    resetHarness();
    // Ten empty columns of 30 pixels put the track's first tile at level x 300.
    const std::string track = std::string(10, '.') + std::string(tiles, 'R') + "...";
    // The "B" in row 0 gives the single block at (0, 0); the track lies in row 5.
    loadLevelFromRows({"B", "", "", "", "", track, "", startRow});
    ASSERT_EQ(scrollX, -390);
    ASSERT_EQ(spikeBalls.size(), 1u);
    // The restart sets the ball at minX, moving right at 2.5.
    resetLevel();
    parkBot();
}

// The parameter is the track's length in tiles.
class SpikeBallRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(SpikeBallRoundTrip, TakesTwentyFourTicksPerTileAndTwoTurns) {
    const int tiles = GetParam();
    loadTrack(tiles);
    const SpikeBall& ball = spikeBalls[0];
    ASSERT_EQ(ball.minX, 300);
    // maxX is the left edge of the last tile, so a one-tile track has minX equal to maxX.
    ASSERT_EQ(ball.maxX, 300 + 30 * (tiles - 1));

    // A tile is 30 pixels and the ball moves 2.5 a tick, so each leg takes 12 ticks per tile past
    // the first: three tiles give 24.
    const int leg = 12 * (tiles - 1);
    int standstills = 0;
    // Two legs plus one standstill tick at each end: 50 ticks for three tiles and 2 for one,
    // ending at minX moving right.
    for (int t = 1; t <= 2 * leg + 2; ++t) {
        const double before = ball.x;
        ballStages();
        const double step = ball.x - before;
        EXPECT_TRUE(step == 0 || std::abs(step) == 2.5) << "tick " << t;
        standstills += step == 0;
        EXPECT_GE(ball.x, ball.minX);
        EXPECT_LE(ball.x, ball.maxX);
        if (t == leg + 1) { // arrived at the right end in the tick before: turns here
            EXPECT_EQ(ball.x, ball.maxX);
            EXPECT_LT(ball.velocityX, 0);
        }
    }
    EXPECT_EQ(standstills, 2);
    EXPECT_EQ(ball.x, ball.minX);
    EXPECT_EQ(ball.velocityX, 2.5);
}

// With one tile both legs are empty, so the ball only turns in place, once at each end.
INSTANTIATE_TEST_SUITE_P(Tiles, SpikeBallRoundTrip, ::testing::Values(1, 2, 3, 7));

struct BlockStopCase {
    const char* name;
    // turnsAt is the x the ball holds while it reverses.
    double startX, velocityX;
    double turnsAt;
};

void PrintTo(const BlockStopCase& c, std::ostream* out) {
    *out << c.name;
}

class SpikeBallBlockedByBlock : public ::testing::TestWithParam<BlockStopCase> {};

// From the left, the step to 390 would put the pixel past the right edge at screen 30, on the
// block, so the ball turns at 387.5; from the right, the step to 447.5 would put the left pixel at
// screen 57.5, so it turns at 450, just clear of the block.
TEST_P(SpikeBallBlockedByBlock, TurnsWhereItsProbeMeetsTheBlock) {
    const BlockStopCase& c = GetParam();
    loadTrack(9); // 300 .. 540
    // The block covers level x 420 to 449, which is screen 30 to 59 at a scroll of -390, in the
    // track's row.
    blocks[0].x = 420;
    blocks[0].y = 150;
    indexBlocks(); // moved sideways by hand
    SpikeBall& ball = spikeBalls[0];
    ball.x = c.startX;
    ball.velocityX = c.velocityX;
    int t = 0;
    // The cap of 100 ticks ends the loop if the ball never turns.
    while (ball.velocityX == c.velocityX && t < 100) {
        const double before = ball.x;
        ballStages();
        ++t;
        if (ball.velocityX != c.velocityX) {
            EXPECT_EQ(ball.x, before) << "a turning ball does not move";
        }
    }
    EXPECT_EQ(ball.x, c.turnsAt);
    EXPECT_EQ(ball.velocityX, -c.velocityX);
}

INSTANTIATE_TEST_SUITE_P(Table, SpikeBallBlockedByBlock,
                         ::testing::Values(BlockStopCase{"FromTheLeftStopsShort", 300, 2.5, 387.5},
                                           BlockStopCase{"FromTheRightTouchesIt", 540, -2.5, 450}),
                         [](const ::testing::TestParamInfo<BlockStopCase>& info) {
                             return std::string(info.param.name);
                         });

// The block at 330 covers the ball at 345, so every tick's probe hits: the ball stays put and its
// velocity flips each tick.
TEST(SpikeBallBlockedByBlock, BlockOverTheBallHoldsItUntilCarriedAway) {
    loadTrack(9);
    blocks[0].x = 330;
    blocks[0].y = 150;
    indexBlocks();
    SpikeBall& ball = spikeBalls[0];
    ball.x = 345;
    for (int t = 0; t < 6; ++t) {
        const double velocity = ball.velocityX;
        ballStages();
        EXPECT_EQ(ball.x, 345);
        EXPECT_EQ(ball.velocityX, -velocity);
    }
    // A carried block no longer counts, so in the next tick the ball steps 2.5 again.
    blocks[0].carried = true;
    ballStages();
    EXPECT_EQ(std::abs(ball.x - 345), 2.5);
}

// sx and sy are the ball's left pixel in screen coordinates.
struct ProbeCase {
    const char* name;
    int sx, sy;
    bool carried;
    bool hits;
};

void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.name;
}

class SpikeBallProbe : public ::testing::TestWithParam<ProbeCase> {};

// A hit needs sy in rows 150 to 179 and either sx or sx + 30 in columns 30 to 59: sx 0 hits
// through column 30, while sx -1 misses because 29 lies left of the block.
TEST_P(SpikeBallProbe, TestsTheLeftPixelAndThePixelPastTheRightEdge) {
    const ProbeCase& c = GetParam();
    loadTrack(1);
    blocks[0].x = 420; // on screen from x 30 to 59
    blocks[0].y = 150;
    blocks[0].carried = c.carried;
    indexBlocks();
    EXPECT_EQ(spikeBallHitsBlock(c.sx, c.sy), c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpikeBallProbe,
    ::testing::Values(ProbeCase{"LeftPixelOnLeftEdge", 30, 150, false, true},
                      ProbeCase{"LeftPixelOnRightmostColumn", 59, 150, false, true},
                      ProbeCase{"LeftPixelPastBlock", 60, 150, false, false},
                      ProbeCase{"PixelPastRightEdgeOnBlock", 0, 150, false, true},
                      ProbeCase{"OnePixelShort", -1, 150, false, false},
                      ProbeCase{"BlockBottomRow", 30, 179, false, true},
                      ProbeCase{"BelowBlock", 30, 180, false, false},
                      ProbeCase{"AboveBlock", 30, 149, false, false},
                      ProbeCase{"CarriedBlockNeverCounts", 30, 150, true, false}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

struct TouchCase {
    const char* name;
    bool paused;
    double botDx;  // the bot's screen x relative to the ball's before the tick
    int countdown; // damageCountdown before the tick
    bool touches;
};

void PrintTo(const TouchCase& c, std::ostream* out) {
    *out << c.name;
}

class SpikeBallTouch : public ::testing::TestWithParam<TouchCase> {};

TEST_P(SpikeBallTouch, StartsDamageOnlyFromZero) {
    const TouchCase& c = GetParam();
    loadTrack(9);
    SpikeBall& ball = spikeBalls[0];
    // player.x is given in screen coordinates, hence the scrollX term; the bot stands 30 pixels
    // above the ball.
    ball.x = 330;
    player.x = scrollX + ball.x + c.botDx;
    player.y = ball.y - 30;
    paused = c.paused;
    damageCountdown = c.countdown;
    // No touch sets a speed of 7, so its value afterwards shows whether the touch reset the speed.
    scrollReturnSpeed = 7;

    ballStages();

    EXPECT_EQ(ball.x, c.paused ? 330 : 332.5);
    // Only a touch at countdown 0 starts damage, setting the countdown to 2 and the return speed
    // to 6 at this short distance; a touch while already damaged leaves both as they were.
    const bool fresh = c.touches && c.countdown == 0;
    EXPECT_EQ(damageCountdown, fresh ? 2 : c.countdown);
    EXPECT_EQ(scrollReturnSpeed, fresh ? 6 : 7);
    // Every touch gives the bot its damaged look again.
    EXPECT_EQ(playState.bodyAlpha[bodyIndex(true, false)], c.touches ? 120 : 255);
}

INSTANTIATE_TEST_SUITE_P(Table, SpikeBallTouch,
                         ::testing::Values(TouchCase{"PausedBallStillHurts", true, 0, 0, true},
                                           TouchCase{"PausedBallOneStepShort", true, 31, 0, false},
                                           TouchCase{"MovesIntoTheBotThisTick", false, 31, 0, true},
                                           TouchCase{"AlreadyDamagedTwo", false, 0, 2, true},
                                           TouchCase{"AlreadyDamagedOne", true, 0, 1, true}),
                         [](const ::testing::TestParamInfo<TouchCase>& info) {
                             return std::string(info.param.name);
                         });

struct ReturnSpeedCase {
    int scroll, startScroll, speed;
};

void PrintTo(const ReturnSpeedCase& c, std::ostream* out) {
    *out << "scrollX " << c.scroll << ", start " << c.startScroll;
}

class SpikeBallReturnSpeed : public ::testing::TestWithParam<ReturnSpeedCase> {};

// The touch picks the speed from the distance between scrollX and startScrollX: 1749 pixels give
// 9, 1750 give 10, 410 give 6 and 3500 give 20.
TEST_P(SpikeBallReturnSpeed, GrowsWithTheDistanceToTheStart) {
    const ReturnSpeedCase& c = GetParam();
    loadTrack(1);
    scrollX = c.scroll;
    // startScrollX is overwritten after loading so that each case picks its own distance.
    startScrollX = c.startScroll;
    player.x = scrollX + spikeBalls[0].x;
    player.y = spikeBalls[0].y;
    // While paused the ball stays on the bot, so the touch lands in this tick.
    paused = true;
    ballStages();
    EXPECT_EQ(damageCountdown, 2);
    EXPECT_EQ(scrollReturnSpeed, c.speed);
}

INSTANTIATE_TEST_SUITE_P(Table, SpikeBallReturnSpeed,
                         ::testing::Values(ReturnSpeedCase{-2000, -90, 10},
                                           ReturnSpeedCase{-500, -90, 6},
                                           ReturnSpeedCase{-1839, -90, 9},
                                           ReturnSpeedCase{-1840, -90, 10},
                                           ReturnSpeedCase{3410, -90, 20}));

} // namespace
