// Block gravity: the growing fall, the snap and drop onto the support, the rise after a
// restart, resting stacks, the pause, carried blocks, the probe pixel, and the bounded drop.
#include "common/state.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "ui/draw.h"
#include "world/blocks.h"
#include "world/level.h"
#include "world/play.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>
#include <vector>

namespace {

// Column 2: a block in row 5 over three empty rows and a floor in row 9 (level y 270).
void loadDropShaft() {
    resetHarness();
    loadLevelFromRows({"", "", "", "", "", "..B", "", "", "", "..#"});
}

void expectResting(const Block& b, double y) {
    EXPECT_DOUBLE_EQ(b.y, y);
    EXPECT_EQ(b.velocityY, blockRestVelocity);
    EXPECT_EQ(b.fallAcceleration, 5.0);
}

TEST(BlockFall, ThreeEmptyRowsThenSnapOntoTheFloorAndRest) {
    loadDropShaft();
    const double home = blocks[0].y;
    const std::vector<double> offsets = {1, 7, 21, 46, 61, 76};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        updateBlocks();
        EXPECT_DOUBLE_EQ(blocks[0].y - home, offsets[i]) << "tick " << i + 1;
    }
    updateBlocks();
    // the next step would reach into the floor: snap instead
    expectResting(blocks[0], home + 90);
    for (int i = 0; i < 5; ++i) {
        updateBlocks();
    }
    expectResting(blocks[0], 240);
}

TEST(BlockFall, AfterARestartRisesOnePixelAndSettlesInTheSecondTick) {
    resetHarness();
    loadLevelFromRows({"", "", "", "", "", "", "", "", "..B", "..#"});
    resetLevel();
    updateBlocks();
    EXPECT_DOUBLE_EQ(blocks[0].y, 239);
    EXPECT_LT(blocks[0].velocityY, 0); // already heading back down
    updateBlocks();
    expectResting(blocks[0], 240);
    updateBlocks();
    expectResting(blocks[0], 240);
}

TEST(BlockFall, StackStaysUntilItsLowerBlockIsCarriedAway) {
    resetHarness();
    loadLevelFromRows({"", "", "", "", "", "", "", "..B", "..B", "..#"});
    Block& upper = blocks[0]; // scan order: row 7 before row 8
    Block& lower = blocks[1];
    for (int i = 0; i < 4; ++i) {
        updateBlocks();
        expectResting(upper, 210);
        expectResting(lower, 240);
    }

    lower.carried = true;
    for (double y : {211.0, 217.0, 231.0}) {
        updateBlocks();
        EXPECT_DOUBLE_EQ(upper.y, y);
    }
    updateBlocks();
    expectResting(upper, 240); // on the floor, where the carried block stood
    expectResting(lower, 240); // a carried block is left alone
}

struct LandingCase {
    const char* name;
    double y, velocityY;
    bool blockBelow; // a second block rests on the floor under the falling one
    double restY;
};

void PrintTo(const LandingCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockLanding : public ::testing::TestWithParam<LandingCase> {};

TEST_P(BlockLanding, SnapsToTheGridThenDropsOntoItsSupport) {
    const LandingCase& c = GetParam();
    resetHarness();
    loadLevelFromRows({"", "", "..B", "", "", "", "", "", "..B", "..#"});
    blocks[1].carried = !c.blockBelow;
    blocks[0].y = c.y;
    blocks[0].velocityY = c.velocityY;
    blocks[0].fallAcceleration = 14;
    updateBlocks();
    expectResting(blocks[0], c.restY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlockLanding,
    ::testing::Values(
        // stopped at +76 of a three-row fall: the nearest row is the resting row
        LandingCase{"SnapDownOntoFloor", 226, -15, false, 240},
        // blocked 20 pixels above the resting row: snaps up a row, then drops onto the floor
        LandingCase{"SnapUpThenDropOntoFloor", 220, -25, false, 240},
        LandingCase{"SnapOntoRestingBlock", 196, -25, true, 210},
        LandingCase{"SnapUpThenDropOntoRestingBlock", 190, -25, true, 210}),
    [](const ::testing::TestParamInfo<LandingCase>& info) { return std::string(info.param.name); });

TEST(BlockFall, PauseFreezesFallingAndLandingBlocks) {
    resetHarness();
    loadLevelFromRows({"", "", "", "", "", "..B", "", "", "", "..#..#"});
    for (int i = 0; i < 3; ++i) {
        updateBlocks();
    }
    ASSERT_DOUBLE_EQ(blocks[0].y, 171);
    blocks.push_back(blocks[0]); // a second one, one step short of the floor in column 5
    Block& falling = blocks[0];
    Block& landing = blocks[1];
    landing.x = 150;
    landing.y = 226;
    landing.velocityY = -15;
    indexBlocks(); // added and placed by hand
    const Block fallingBefore = falling;

    // Played through the tick, which decides what a paused one runs.
    onTitleScreen = false;
    paused = true;
    ticks(4);
    EXPECT_EQ(falling.y, fallingBefore.y);
    EXPECT_EQ(falling.velocityY, fallingBefore.velocityY);
    EXPECT_EQ(falling.fallAcceleration, fallingBefore.fallAcceleration);
    EXPECT_EQ(landing.y, 226);
    EXPECT_EQ(landing.velocityY, -15);

    paused = false;
    tick();
    EXPECT_DOUBLE_EQ(falling.y, 196);
    expectResting(landing, 240);
}

TEST(BlockDrawing, PausedBlockIsDrawnAtItsScreenPlaceCarriedOneIsNot) {
    resetHarness();
    loadLevelFromRows({"", "", "", "", "", "....B.B", "....#.#"});
    scrollX = -60;
    blocks[1].carried = true;
    onTitleScreen = false;
    paused = true;
    recordDrawing();
    tick();
    // The carried block at level x 180 would show at screen x 120.
    std::vector<std::string> drawn;
    for (const DrawItem& item : drawnPictures("block")) {
        drawn.push_back(describe(item));
    }
    EXPECT_EQ(drawn, std::vector<std::string>{"block (60, 150) (255, 255, 255, 255)"});
}

struct ProbeCase {
    const char* name;
    int x, y;
    std::size_t self;
    bool carryBlock;
    bool hits;
};

void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(BlockProbe, TestsTheBottomLeftPixelOnly) {
    const ProbeCase& c = GetParam();
    resetHarness();
    loadLevelFromRows({"", ".#", "", "...B"}); // wall at (30, 30), block at (90, 90)
    blocks[0].carried = c.carryBlock;
    EXPECT_EQ(blockHitsSolid(c.x, c.y, c.self), c.hits);
}

const std::size_t nobody = 99;

INSTANTIATE_TEST_SUITE_P(
    Table, BlockProbe,
    ::testing::Values(ProbeCase{"JustAboveWall", 30, 0, nobody, false, false},
                      ProbeCase{"WallTopRow", 30, 1, nobody, false, true},
                      ProbeCase{"WallRightmostColumn", 59, 1, nobody, false, true},
                      ProbeCase{"WallRightEdgeOutside", 60, 1, nobody, false, false},
                      ProbeCase{"LeftOfWall", 29, 1, nobody, false, false},
                      ProbeCase{"WallBottomRow", 30, 30, nobody, false, true},
                      ProbeCase{"WallBottomEdgeOutside", 30, 31, nobody, false, false},
                      ProbeCase{"OtherBlock", 90, 61, nobody, false, true},
                      ProbeCase{"OwnBlockSkipped", 90, 61, 0, false, false},
                      ProbeCase{"CarriedBlockNotSolid", 90, 61, nobody, true, false}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST(BlockFall, PushIntoAWallOverAnEmptyColumnEndsAndFallsAway) {
    resetHarness();
    loadLevelFromRows({".....B", "", "", "..#"}); // wall at (60, 90); nothing under it
    Block& b = blocks[0];
    b.x = 60;
    b.y = 91; // its bottom row one pixel under the wall's: the rise hits the wall
    b.velocityY = 1;
    alarm(20); // a drop without a bound would never come back
    updateBlocks();
    alarm(0);
    EXPECT_EQ(std::fmod(b.y, 30.0), 0.0);
    EXPECT_GT(b.y, 90);
    EXPECT_LE(b.y, 630);
    EXPECT_EQ(b.velocityY, blockRestVelocity);

    double last = b.y;
    for (int i = 0; i < 30; ++i) {
        updateBlocks();
        EXPECT_GT(b.y, last) << "tick " << i;
        last = b.y;
    }
    EXPECT_GT(b.y, 660);
    EXPECT_EQ(b.velocityY, blockTerminalVelocity);
}

} // namespace
