// Space in play: which block the reach probes find, the stacked pair, the pause before a
// block can be put down, the column it goes to, and requests that come to nothing.
#include "app/loop/scheduler.h"
#include "common/state.h"
#include "player/carry.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

const std::string floor40(40, '#');

// The start in column 20 scrolls the level by -390: the bot stands at level x 600, top 270,
// and a block sits in front of its legs at level x 630.
void playBesideABlock() {
    playOn({{10, 20, "SB"}, {11, 0, floor40}});
}

void pressSpace() {
    pressKey(Key::Space);
    releaseKey(Key::Space);
}

// Runs the next tick at exactly this time of the scripted clock.
void tickAt(std::int32_t ms) {
    lastTickMs = ms - tickSlotMs;
    tick();
}

// The restart lifts every block by a pixel; after two ticks they rest again.
void pickUpTheBlockInFront() {
    ticks(2);
    pressSpace();
    tick();
    ASSERT_TRUE(player.carrying);
}

struct Spot {
    double x, y; // level pixels
    bool resting;
};

struct ProbeCase {
    const char* name;
    std::vector<Spot> spots; // in list order
    int taken;               // index of the block picked up, -1 for none
};

void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.name;
}

class PickUpProbes : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(PickUpProbes, LowerBeforeUpperAndNearColumnBeforeFar) {
    const ProbeCase& c = GetParam();
    resetHarness();
    scrollX = -30;
    for (const Spot& s : c.spots) {
        Block block;
        block.x = s.x;
        block.y = s.y;
        block.velocityY = s.resting ? -1.0 : -6.0;
        blocks.push_back(block);
    }
    indexBlocks();
    // Reach point (100, 200) on screen: the near column covers level 130, the far one 159;
    // the upper row screen 200, the lower one 230.
    EXPECT_EQ(pickUpBlock(100, 200), c.taken >= 0);
    for (int i = 0; i < int(blocks.size()); ++i) {
        EXPECT_EQ(blocks[i].carried, i == c.taken) << "block " << i;
    }
}

constexpr double nearX = 120, farX = 150, upperY = 190, lowerY = 220;

INSTANTIATE_TEST_SUITE_P(
    Table, PickUpProbes,
    ::testing::Values(
        ProbeCase{"LowerBeforeUpper", {{nearX, upperY, true}, {nearX, lowerY, true}}, 1},
        ProbeCase{"NearColumnFirst", {{farX, lowerY, true}, {nearX, upperY, true}}, 1},
        ProbeCase{"FarLowerBeforeFarUpper", {{farX, upperY, true}, {farX, lowerY, true}}, 1},
        ProbeCase{"FallingBlockDoesNotCount", {{nearX, lowerY, false}, {farX, upperY, true}}, 1},
        ProbeCase{
            "AboveTheHeadBelowTheFeetOrBeyondReach",
            {{nearX, upperY - 30, true}, {nearX, lowerY + 30, true}, {farX + 30, upperY, true}},
            -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Carrying, FromAStackTheLowerBlockIsTakenAndTheUpperOneFallsIntoItsPlace) {
    playOn({{9, 21, "B"}, {10, 20, "SB"}, {11, 0, floor40}});
    pickUpTheBlockInFront();
    // Scan order puts the upper block first.
    EXPECT_FALSE(blocks[0].carried);
    EXPECT_TRUE(blocks[1].carried);
    ticks(4);
    EXPECT_DOUBLE_EQ(blocks[0].y, 300);
    EXPECT_DOUBLE_EQ(blocks[0].velocityY, -1.0);
}

TEST(Carrying, PutDownNeedsMoreThan250MsSinceThePickUp) {
    playBesideABlock();
    pickUpTheBlockInFront();
    const std::int32_t pickedAt = player.pickupTimeMs;
    EXPECT_EQ(pickedAt, fakeNowMs);

    pressSpace();
    tickAt(pickedAt + 250);
    EXPECT_TRUE(player.carrying);
    EXPECT_TRUE(blocks[0].carried);
    EXPECT_FALSE(actionRequested);

    pressSpace();
    tickAt(pickedAt + 251);
    EXPECT_FALSE(player.carrying);
    EXPECT_FALSE(blocks[0].carried);
}

struct PutDownCase {
    const char* name;
    bool facingRight;
    double x;           // screen x of the bot; level x is 390 more
    double blockLevelX; // the grid column the block goes to
};

void PrintTo(const PutDownCase& c, std::ostream* out) {
    *out << c.name;
}

class PutDown : public ::testing::TestWithParam<PutDownCase> {};

TEST_P(PutDown, GoesToTheGridColumnOnTheFacingSideAndDropsToTheFloor) {
    const PutDownCase& c = GetParam();
    playBesideABlock();
    pickUpTheBlockInFront();
    player.x = c.x;
    player.facingRight = c.facingRight;
    pressSpace();
    tickAt(player.pickupTimeMs + 300);
    ASSERT_FALSE(player.carrying);
    const Block& block = blocks[0];
    EXPECT_FALSE(block.carried);
    EXPECT_DOUBLE_EQ(block.x, c.blockLevelX);
    EXPECT_DOUBLE_EQ(block.y, 270 + 15);
    EXPECT_DOUBLE_EQ(block.velocityY, 1.0);
    EXPECT_DOUBLE_EQ(block.fallAcceleration, 5.0);
    ticks(4); // up one pixel, then down onto the floor
    EXPECT_DOUBLE_EQ(block.y, 300);
    EXPECT_DOUBLE_EQ(block.velocityY, -1.0);
}

// With the reach point on a grid line the block overlaps the bot by 5 pixels.
INSTANTIATE_TEST_SUITE_P(Table, PutDown,
                         ::testing::Values(PutDownCase{"RightOnTheGrid", true, 210, 630},
                                           PutDownCase{"LeftOnTheGrid", false, 210, 570},
                                           PutDownCase{"RightReachOnAGridLine", true, 215, 630},
                                           PutDownCase{"LeftReachOnAGridLine", false, 205, 570}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Carrying, ARequestThatCannotBeCarriedOutIsDroppedNotRetried) {
    // A wall behind the bot's head, where a block put down facing left would go.
    playOn({{9, 19, "#"}, {10, 20, "SB"}, {11, 0, floor40}});
    pressSpace();
    tick(); // the block is still moving after the restart
    EXPECT_FALSE(player.carrying);
    EXPECT_FALSE(actionRequested);
    ticks(3);
    EXPECT_FALSE(player.carrying);

    pressSpace();
    tick();
    ASSERT_TRUE(player.carrying);
    pressKey(Key::A); // turns against the wall without moving
    tick();
    releaseKey(Key::A);
    pressSpace();
    tickAt(player.pickupTimeMs + 300);
    EXPECT_FALSE(player.facingRight);
    EXPECT_TRUE(player.carrying);
    EXPECT_FALSE(actionRequested);

    pressKey(Key::D); // facing the free side now
    tick();
    releaseKey(Key::D);
    tick();
    EXPECT_TRUE(player.facingRight);
    EXPECT_TRUE(player.carrying);
}

} // namespace
