// The bot's motion through real key events and ticks: momentum and its loss, scrolling at
// the screen marks and the level's ends, jumps, walk-offs, fast falls, head bumps, landings
// and standing on a ledge by one edge column.
#include "app/loop/headless.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play_state.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

// The start marker on row 10 puts the bot's top at 270, standing on row 11.
constexpr double standY = 270;
const std::string floor80(80, '#');

// Start in column 7, so the level is unscrolled and the bot at screen 210; 2400 wide.
void playOnFlatFloor() {
    playOn({{10, 7, "S"}, {11, 0, floor80}});
}

double moveOfOneTick() {
    const double x = player.x;
    tick();
    return player.x - x;
}

double riseOfOneTick() {
    const double y = player.y;
    tick();
    return y - player.y;
}

// How far the level scrolled right in each of the next ticks.
std::vector<int> scrollSteps(int count) {
    std::vector<int> steps;
    for (int i = 0; i < count; ++i) {
        const int before = scrollX;
        tick();
        steps.push_back(scrollX - before);
    }
    return steps;
}

// Whole pixels of the speed from rest: 14 ticks below 6, six below 7, then 7.
std::vector<int> scrollStepsFromRest(int sign) {
    std::vector<int> steps(22, 7 * sign);
    std::fill(steps.begin(), steps.begin() + 20, 6 * sign);
    std::fill(steps.begin(), steps.begin() + 14, 5 * sign);
    return steps;
}

TEST(Momentum, GrowsFromFiveToTopSpeedAndNoFurther) {
    playOnFlatFloor();
    pressKey(Key::D);
    for (double expected : {5.0, 5.01, 5.03, 5.06, 5.10, 5.15}) {
        EXPECT_NEAR(moveOfOneTick(), expected, 1e-9);
    }
    ticks(15); // 21 moving ticks in all
    EXPECT_NEAR(player.speed, 7.31, 1e-9);
    EXPECT_NEAR(player.speedStep, 0.22, 1e-9);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(moveOfOneTick(), 7.31, 1e-9);
    }
    EXPECT_NEAR(player.speed, 7.31, 1e-9);
    EXPECT_NEAR(player.speedStep, 0.22, 1e-9);
    EXPECT_EQ(scrollX, 0);
}

struct StopCase {
    const char* name;
    int idleTicks; // ticks with no key held after six moving ticks
    Key resume;
    double nextMove; // size of the first move after resuming
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class MomentumAfterStopping : public ::testing::TestWithParam<StopCase> {};

TEST_P(MomentumAfterStopping, SurvivesFiveStillTicksButNotSix) {
    const StopCase& c = GetParam();
    playOnFlatFloor();
    pressKey(Key::D);
    ticks(6); // speed 5.21
    releaseKey(Key::D);
    ticks(c.idleTicks);
    pressKey(c.resume);
    EXPECT_NEAR(std::abs(moveOfOneTick()), c.nextMove, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, MomentumAfterStopping,
                         ::testing::Values(StopCase{"FiveIdleTicks", 5, Key::D, 5.21},
                                           StopCase{"SixIdleTicks", 6, Key::D, 5.0},
                                           StopCase{"TurningBack", 0, Key::A, 5.21}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Momentum, PushingAgainstAWallTurnsWithoutMovingAndLosesSpeedAfterSixStillTicks) {
    // Walls just behind the bot and one tile ahead of it.
    playOn({{9, 6, "#  #"}, {10, 6, "#S #"}, {11, 0, std::string(20, '#')}});
    pressKey(Key::A);
    tick();
    EXPECT_FALSE(player.facingRight);
    EXPECT_DOUBLE_EQ(player.x, 210);
    releaseKey(Key::A);

    pressKey(Key::D);
    ticks(7); // six moves up to the wall, then the first blocked tick
    EXPECT_TRUE(player.facingRight);
    EXPECT_NEAR(player.x, 240.35, 1e-9);
    EXPECT_NEAR(player.speed, 5.21, 1e-9);
    ticks(5);
    EXPECT_NEAR(player.speed, 5.21, 1e-9);
    tick(); // the sixth tick that starts where the last one started
    EXPECT_DOUBLE_EQ(player.speed, 5.0);
    EXPECT_NEAR(player.x, 240.35, 1e-9);
}

TEST(Momentum, BothKeysHeldStandStillKeepTheFacingAndLoseSpeedAfterSixStillTicks) {
    playOnFlatFloor();
    pressKey(Key::A);
    ticks(3); // 5 + 5.01 + 5.03 to the left; speed 5.06
    pressKey(Key::D);
    ASSERT_TRUE(moveLeftHeld && moveRightHeld);
    const double x = player.x;
    ticks(6);
    EXPECT_NEAR(player.speed, 5.06, 1e-9);
    tick();
    EXPECT_DOUBLE_EQ(player.speed, 5.0);
    EXPECT_DOUBLE_EQ(player.x, x);
    EXPECT_FALSE(player.facingRight);
}

TEST(Scrolling, AtTheRightMarkTheLevelMovesInsteadOfTheBot) {
    playOnFlatFloor();
    player.x = 890;
    pressKey(Key::D);
    for (int guard = 0; player.x < 900 && guard < 10; ++guard) {
        tick();
    }
    ASSERT_GE(player.x, 900);
    EXPECT_EQ(scrollX, 0); // up to the mark the bot ran on screen
    releaseKey(Key::D);
    ticks(6); // momentum is gone
    pressKey(Key::D);
    const double x = player.x;
    EXPECT_EQ(scrollSteps(22), scrollStepsFromRest(-1));
    EXPECT_DOUBLE_EQ(player.x, x);
}

TEST(Scrolling, AtTheLeftMarkTheLevelMovesTheOtherWay) {
    playOn({{10, 40, "S"}, {11, 0, floor80}});
    ASSERT_EQ(scrollX, 210 - 1200);
    pressKey(Key::A);
    EXPECT_EQ(scrollSteps(22), scrollStepsFromRest(+1));
    EXPECT_DOUBLE_EQ(player.x, 210);
}

struct EndCase {
    const char* name;
    int scroll;
    double x;
    double speed;
    Key key;
    int clampedScroll; // after one step at the end
    double nextX;      // after one more step: the bot itself moves
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class ScrollingAtTheLevelEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ScrollingAtTheLevelEnds, IsClampedAndThenTheBotWalksOnScreen) {
    const EndCase& c = GetParam();
    playOnFlatFloor();
    ASSERT_EQ(levelWidth, 2400);
    scrollX = c.scroll;
    player.x = c.x;
    player.speed = c.speed;
    pressKey(c.key);
    tick();
    EXPECT_EQ(scrollX, c.clampedScroll);
    EXPECT_DOUBLE_EQ(player.x, c.x);
    tick();
    EXPECT_EQ(scrollX, c.clampedScroll);
    EXPECT_NEAR(player.x, c.nextX, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollingAtTheLevelEnds,
                         ::testing::Values(EndCase{"RightEnd", -1198, 900, 7.31, Key::D, -1200,
                                                   907.31},
                                           EndCase{"LeftEnd", -2, 300, 5.0, Key::A, 0, 294.99}),
                         [](const auto& info) { return std::string(info.param.name); });

struct JumpCase {
    const char* name;
    bool run;        // D held from the tick of the jump on
    double distance; // horizontal distance covered by landing
};

void PrintTo(const JumpCase& c, std::ostream* out) {
    *out << c.name;
}

class Jump : public ::testing::TestWithParam<JumpCase> {};

TEST_P(Jump, RisesThenFallsAndLandsInTheTwentySecondTick) {
    const JumpCase& c = GetParam();
    playOnFlatFloor();
    if (c.run) {
        pressKey(Key::D);
    }
    pressKey(Key::W); // and held down: only a new key-press event jumps again
    for (double rise : {1.0, 5.0, 8.3, 10.9, 12.8, 14.0, 14.5, 14.3, 13.4, 11.8, 9.5, 6.5, 2.8}) {
        EXPECT_NEAR(riseOfOneTick(), rise, 1e-9);
    }
    EXPECT_NEAR(standY - player.y, 124.8, 1e-9);
    ticks(8);
    EXPECT_FALSE(player.onGround);
    tick();
    EXPECT_TRUE(player.onGround);
    EXPECT_DOUBLE_EQ(player.y, standY);
    EXPECT_FALSE(jumpHeld);
    EXPECT_NEAR(player.x - 210, c.distance, 1e-9);

    ticks(2);
    EXPECT_DOUBLE_EQ(player.y, standY);
    pressKey(Key::W); // the key repeat of the held W
    EXPECT_NEAR(riseOfOneTick(), 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, Jump,
                         ::testing::Values(JumpCase{"Standing", false, 0.0},
                                           JumpCase{"RunningFromRest", true, 127.71}),
                         [](const auto& info) { return std::string(info.param.name); });

class LedgeAhead : public ::testing::TestWithParam<int> {};

TEST_P(LedgeAhead, IsReachedFourTilesUpButNotFive) {
    const int tiles = GetParam();
    std::vector<Tiles> layout = {{10, 7, "S"}, {11, 0, std::string(30, '#')}};
    for (int row = 11 - tiles; row <= 10; ++row) {
        layout.push_back({row, 8, std::string(10, '#')}); // right against the bot
    }
    playOn(layout);
    pressKey(Key::D);
    pressKey(Key::W);
    ticks(25);
    EXPECT_TRUE(player.onGround);
    if (tiles == 4) {
        EXPECT_DOUBLE_EQ(player.y, standY - 120);
        EXPECT_GT(player.x, 210);
    } else {
        EXPECT_DOUBLE_EQ(player.y, standY);
        EXPECT_DOUBLE_EQ(player.x, 210);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, LedgeAhead, ::testing::Values(4, 5));

TEST(Falling, WalkingOffALedgeDropsFasterUpToTwentyFourPerTick) {
    playOn({{10, 7, "S"}, {11, 7, "#"}}); // one floor tile, nothing else
    pressKey(Key::D);
    for (int guard = 0; player.y == standY && guard < 20; ++guard) {
        tick();
    }
    EXPECT_DOUBLE_EQ(player.y - standY, 1.0); // the first drop comes in the tick of the step
    for (double drop : {1.5, 3.0, 5.5, 9.0, 13.0, 17.0, 21.0, 24.0, 24.0}) {
        EXPECT_NEAR(-riseOfOneTick(), drop, 1e-9);
    }
}

TEST(Falling, FastFallAtTheTopOfAJumpDropsTwentyFourAtOnce) {
    playOnFlatFloor();
    pressKey(Key::W);
    releaseKey(Key::W);
    ticks(13);
    ASSERT_NEAR(player.y, standY - 124.8, 1e-9);
    pressKey(Key::S);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(-riseOfOneTick(), 24.0, 1e-9);
    }
    EXPECT_FALSE(fallFastHeld);
    tick();
    EXPECT_TRUE(player.onGround);
    EXPECT_DOUBLE_EQ(player.y, standY);
}

TEST(Falling, FastFallWhileStandingDoesNothingAndIsForgotten) {
    playOnFlatFloor();
    pressKey(Key::S);
    releaseKey(Key::S);
    tick();
    EXPECT_DOUBLE_EQ(player.y, standY);
    EXPECT_TRUE(player.onGround);
    EXPECT_FALSE(fallFastHeld);

    pressKey(Key::W);
    releaseKey(Key::W);
    for (double rise : {1.0, 5.0, 8.3}) {
        EXPECT_NEAR(riseOfOneTick(), rise, 1e-9);
    }
}

TEST(HeadBump, UnderACeilingRightAboveTheHeadBumpsAtOnceAndLandsTheNextTick) {
    playOn({{8, 7, "#"}, {10, 7, "S"}, {11, 0, std::string(20, '#')}});
    pressKey(Key::W);
    releaseKey(Key::W);
    tick();
    EXPECT_DOUBLE_EQ(player.y, standY);
    EXPECT_FALSE(player.onGround);
    EXPECT_DOUBLE_EQ(player.verticalSpeed, -1.0);
    tick();
    EXPECT_DOUBLE_EQ(player.y, standY);
    EXPECT_TRUE(player.onGround);
    EXPECT_FALSE(jumpHeld);
    ticks(3); // no second jump
    EXPECT_DOUBLE_EQ(player.y, standY);
    EXPECT_TRUE(player.onGround);
}

class LandingAfterADrop : public ::testing::TestWithParam<int> {};

TEST_P(LandingAfterADrop, ComesToRestOnTheGrid) {
    const int tiles = GetParam();
    playOn({{10, 7, "S"}, {11 + tiles, 0, std::string(20, '#')}});
    ticks(15);
    EXPECT_TRUE(player.onGround);
    EXPECT_DOUBLE_EQ(player.y, standY + 30 * tiles);
}

// Each depth meets the floor at a different point of the fall; three tiles is blocked
// nearer the row above, so the snap lands there and steps down one tile.
INSTANTIATE_TEST_SUITE_P(Depths, LandingAfterADrop, ::testing::Range(1, 7));

struct EdgeCase {
    const char* name;
    double x; // the ledge is the one tile at screen 210..239
    bool stands;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.name;
}

class OnALedgeEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(OnALedgeEdge, OneEdgeColumnOverTheLedgeIsEnough) {
    const EdgeCase& c = GetParam();
    playOn({{10, 7, "S"}, {11, 7, "#"}});
    player.x = c.x;
    ticks(2);
    EXPECT_EQ(player.onGround, c.stands);
    EXPECT_EQ(player.y == standY, c.stands);
}

INSTANTIATE_TEST_SUITE_P(Table, OnALedgeEdge,
                         ::testing::Values(EdgeCase{"LeftColumnOverLastPixel", 239, true},
                                           EdgeCase{"RightColumnOverFirstPixel", 181, true},
                                           EdgeCase{"JustPastTheLedge", 240, false},
                                           EdgeCase{"JustShortOfTheLedge", 180, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// --- a view that starts outside the level's range ---

// How far the view moved in each of `count` ticks with the given key held.
std::vector<int> viewStepsHolding(Key key, int count) {
    pressKey(key);
    std::vector<int> steps;
    for (int i = 0; i < count; ++i) {
        const int before = scrollX;
        tick();
        steps.push_back(scrollX - before);
    }
    releaseKey(key);
    return steps;
}

struct EdgeStartCase {
    const char* name;
    int width;       // level columns
    int startColumn; // where the start pixel lies (row 19, floor in row 20)
    Key key;         // the way the player walks
};

void PrintTo(const EdgeStartCase& c, std::ostream* out) {
    *out << c.name;
}

class ViewOutsideTheRange : public ::testing::TestWithParam<EdgeStartCase> {};

TEST_P(ViewOutsideTheRange, ComesBackByOrdinaryStepsWithoutASnap) {
    const EdgeStartCase& c = GetParam();
    std::vector<std::string> rows(22);
    rows[19] = std::string(c.startColumn, '.') + "S";
    rows[20] = std::string(c.width, '#');
    // The walk ends against a wall at the level's far edge, not in a fall.
    for (int row = 0; row < 20; ++row) {
        rows[row].resize(c.width, '.');
        rows[row][c.key == Key::A ? 0 : c.width - 1] = '#';
    }
    resetHarness();
    loadLevelFromRows(rows);
    startPlay();
    ASSERT_EQ(scrollX, 210 - 30 * c.startColumn);
    drawer = drawNothing; // only the view and the bot matter here, over hundreds of ticks

    for (int step : viewStepsHolding(c.key, 400)) {
        // A view step is never bigger than the bot's whole speed (7 at most).
        EXPECT_LE(std::abs(step), 7) << describeBotState(0);
    }
    EXPECT_EQ(damageCountdown, 0) << "the view's snap put the bot into a wall or a pit";
    // Walking right on a wide level ends at its right edge, with the level covering the
    // window; walking left ends against the wall with the view back inside the range.
    if (c.key == Key::D) {
        EXPECT_EQ(scrollX, 1200 - 30 * c.width);
    } else {
        EXPECT_LE(scrollX, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewOutsideTheRange,
    ::testing::Values(EdgeStartCase{"StartInColumn0", 80, 0, Key::D},
                      EdgeStartCase{"StartInColumn3", 80, 3, Key::D},
                      EdgeStartCase{"StartInColumn6", 80, 6, Key::D},
                      EdgeStartCase{"NarrowLevelStartInColumn8", 30, 8, Key::A},
                      EdgeStartCase{"NarrowLevelStartInColumn20", 30, 20, Key::A}),
    [](const ::testing::TestParamInfo<EdgeStartCase>& info) {
        return std::string(info.param.name);
    });

TEST(ViewOutsideTheRange, TheBackgroundCoversTheStripLeftOfTheLevel) {
    std::vector<std::string> rows(22);
    rows[19] = "...S";
    rows[20] = std::string(60, '#');
    resetHarness();
    loadLevelFromRows(rows);
    startPlay();
    recordDrawing();
    tick();
    // The first copy of the background starts at or left of the window's edge.
    const std::vector<DrawItem> copies = drawnPictures("background");
    ASSERT_FALSE(copies.empty());
    float left = copies.front().x;
    for (const DrawItem& copy : copies) {
        left = std::min(left, copy.x);
    }
    EXPECT_LE(left, 0.f);
}
