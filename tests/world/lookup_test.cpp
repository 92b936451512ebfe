// The lookups through the wall grid and the block index, against scans of the whole lists
// as the level was searched before it had them: at every pixel around small levels, with
// blocks falling, carried, overlapping, off the grid and outside the level, and the view
// scrolled either way.
#include "app/loop/scheduler.h"
#include "common/state.h"
#include "player/carry.h"
#include "player/movement.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/blocks.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/lookup.h"
#include "world/play.h"
#include "world/spikeballs.h"

#include <SFML/Graphics/Rect.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- the scans the lookups replace ---

bool scanWalls(sf::Vector2f probe, int shiftX) {
    for (const WallTile& wall : walls) {
        const sf::FloatRect rect(float(wall.x + shiftX), float(wall.y), float(wall.width),
                                 float(wall.height));
        if (rect.contains(probe)) {
            return true;
        }
    }
    return false;
}

std::size_t scanFirst(sf::Vector2f probe, int shiftX, BlockFilter filter, std::size_t self) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        const bool counts =
            filter == UncarriedBlocks ? !block.carried : block.velocityY == blockRestVelocity;
        if (i == self || !counts) {
            continue;
        }
        if (sf::FloatRect(float(block.x + shiftX), float(block.y), 30.f, 30.f).contains(probe)) {
            return i;
        }
    }
    return blocks.size();
}

bool scanUncarried(sf::Vector2f probe, int shiftX, std::size_t self) {
    return scanFirst(probe, shiftX, UncarriedBlocks, self) < blocks.size();
}

bool scanSolidAt(int x, int y, int height) {
    const sf::Vector2f probes[6] = {
        {float(x), float(y)},
        {float(x + 29), float(y)},
        {float(x), float(y + height - 1)},
        {float(x + 29), float(y + height - 1)},
        {float(x), float(y + height / 2 - 1)},
        {float(x + 29), float(y + height / 2 - 1)},
    };
    for (const sf::Vector2f& probe : probes) {
        if (scanWalls(probe, scrollX) || scanUncarried(probe, scrollX, skipNone)) {
            return true;
        }
    }
    return false;
}

bool scanBlockHitsSolid(int x, int y, std::size_t self) {
    const sf::Vector2f probe(float(x), float(y + 29));
    return scanWalls(probe, 0) || scanUncarried(probe, 0, self);
}

bool scanSpikeBallHitsBlock(int sx, int sy) {
    return scanUncarried(sf::Vector2f(float(sx), float(sy)), scrollX, skipNone) ||
           scanUncarried(sf::Vector2f(float(sx + 30), float(sy)), scrollX, skipNone);
}

// The block a pick-up at the reach point takes, or -1.
int scanPickUp(int px, int py) {
    const sf::Vector2f probes[4] = {
        {float(px), float(py + 30)},
        {float(px), float(py)},
        {float(px + 29), float(py + 30)},
        {float(px + 29), float(py)},
    };
    for (const sf::Vector2f& probe : probes) {
        const std::size_t found = scanFirst(probe, scrollX, RestingBlocks, skipNone);
        if (found < blocks.size()) {
            return int(found);
        }
    }
    return -1;
}

// The block the real pick-up marks, or -1, and -2 for an answer no scan gives; the marks
// are put back as they were. A block already carried may be taken again, keeping its mark:
// the fixtures carry one block at most, so that one is then the block taken.
int pickUpTakes(int px, int py) {
    int carriedOne = -1;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].carried) {
            carriedOne = int(i);
        }
    }
    const bool took = pickUpBlock(px, py);
    int marked = -1;
    int marks = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].carried && int(i) != carriedOne) {
            marked = int(i);
            ++marks;
            blocks[i].carried = false;
        }
    }
    if (!took) {
        return marks == 0 ? -1 : -2;
    }
    if (marks == 1) {
        return marked;
    }
    return marks == 0 ? carriedOne : -2;
}

// --- fixtures ---

Block blockAt(double x, double y, double velocityY = blockRestVelocity, bool carried = false) {
    Block block;
    block.x = x;
    block.y = y;
    block.velocityY = velocityY;
    block.carried = carried;
    return block;
}

// Blocks in the states the lookups must tell apart; one carried at most, as in play.
std::vector<Block> awkwardBlocks() {
    return {
        blockAt(60, 270),           // 0 resting on the grid
        blockAt(60, 100.5, -6),     // 1 falling, fractional y
        blockAt(90, 270, -1, true), // 2 carried (at rest: a pick-up still sees it)
        blockAt(45, 280),           // 3 off the grid, under 0 in its right half: a
                                    //   later index in an earlier column
        blockAt(97.5, 400.25, -14), // 4 falling, fractional x and y
        blockAt(150, 240),          // 5 a stack of two
        blockAt(150, 270),          // 6
        blockAt(165, 255),          // 7 off the grid, over both of the stack
        blockAt(-60, 600),          // 8 left of the level (a put-down at its edge)
        blockAt(30 * 13 + 30, 600), // 9 right of a 13 column level
        blockAt(0, 0),              // 10 in the corner, inside a wall
    };
}

struct LookupCase {
    const char* name;
    std::vector<std::string> rows; // empty: no blueprint at all
};

void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << c.name;
}

void loadCase(const LookupCase& c) {
    resetWithoutWindow();
    if (c.rows.empty()) {
        scanBlueprint(sf::Image());
    } else {
        loadLevelFromRows(c.rows);
    }
    blocks = awkwardBlocks();
    indexBlocks();
}

// Walls on every edge of the grid, ledges and a pillar among the blocks; a blueprint with
// four rows only; and none at all (an empty grid, blocks still found).
const LookupCase lookupCases[] = {
    {"GridEdges",
     {"##.........##",
      "",
      "",
      "",
      "....##",
      "",
      "",
      "",
      "........#",
      "",
      "...##...#",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "#...........#",
      "#.#.........#"}},
    {"FourRows", {"..#", "#.#", "...", "#.##"}},
    {"NoBlueprint", {}},
};

// Views of the level: as loaded, scrolled left by an odd amount, scrolled right of the
// level's left edge, and far left.
const int scrolls[] = {0, -37, 23, -401};

// Every pixel from 70 left of the level to 70 right of it and from 70 above the window
// to 70 below, in level coordinates, then a few far beyond.
void forEveryPoint(const std::function<void(int, int)>& check) {
    const int right = std::max(levelWidth, 13 * 30) + 70;
    for (int y = -70; y < windowHeight + 70; ++y) {
        for (int x = -70; x < right; ++x) {
            check(x, y);
        }
    }
    const int far[] = {-2000000000, -100000000, -1000000, 1000000, 100000000, 2000000000};
    for (int a : far) {
        for (int b : {-31, 0, 45, 300}) {
            check(a, b);
            check(b, a);
        }
        check(a, a);
    }
}

// Counts the points where a lookup and its scan disagree, reporting the first few.
struct Disagreements {
    int count = 0;
    // describe() names the call; it runs only for a disagreement.
    template <typename T, typename Describe>
    void check(T actual, T expected, const Describe& describe) {
        if (actual != expected && ++count <= 5) {
            ADD_FAILURE() << describe() << " with scrollX " << scrollX << ": " << actual
                          << ", expected " << expected;
        }
    }
};

std::string call(const char* name, std::initializer_list<long long> arguments) {
    std::ostringstream out;
    out << name << '(';
    const char* separator = "";
    for (long long a : arguments) {
        out << separator << a;
        separator = ", ";
    }
    out << ')';
    return out.str();
}

class Lookups : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookups, WallsAnswerAsTheListAtEveryPixelAndShift) {
    loadCase(GetParam());
    int hits = 0;
    for (int shift : scrolls) {
        Disagreements wrong;
        forEveryPoint([&](int x, int y) {
            const sf::Vector2f point(float(x + shift), float(y));
            const bool expected = scanWalls(point, shift);
            hits += expected;
            wrong.check(wallContains(point, shift), expected, [&] {
                return call("wallContains", {x + shift, y, shift});
            });
        });
        EXPECT_EQ(wrong.count, 0) << "shift " << shift;
    }
    EXPECT_EQ(hits > 0, !walls.empty());
}

TEST_P(Lookups, BlocksAnswerTheFirstInListOrderAtEveryPixelAndShift) {
    loadCase(GetParam());
    for (int shift : scrolls) {
        std::vector<int> first(blocks.size(), 0);
        for (BlockFilter filter : {UncarriedBlocks, RestingBlocks}) {
            Disagreements wrong;
            forEveryPoint([&](int x, int y) {
                const sf::Vector2f point(float(x + shift), float(y));
                const std::size_t expected = scanFirst(point, shift, filter, skipNone);
                if (expected < blocks.size()) {
                    ++first[expected];
                }
                wrong.check(firstBlockContaining(point, shift, filter, skipNone), expected, [&] {
                    return call("firstBlockContaining", {x + shift, y, shift, filter});
                });
            });
            EXPECT_EQ(wrong.count, 0) << "shift " << shift << ", filter " << filter;
        }
        // The sweep reaches what matters: every block is somewhere the first one found.
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_GT(first[i], 0) << "block " << i;
        }
    }
}

// The callers build their probes from the lookups; the level matters little here.
TEST(LookupCallers, AskWhatTheScansAsked) {
    loadCase(lookupCases[0]);
    scrollX = -37;
    Disagreements wrong;
    forEveryPoint([&](int x, int y) {
        const int sx = x + scrollX;
        for (int height : {30, 60}) {
            wrong.check(solidAt(sx, y, height), scanSolidAt(sx, y, height), [&] {
                return call("solidAt", {sx, y, height});
            });
        }
        // The landing probe is in level coordinates.
        wrong.check(blockHitsSolid(x, y, skipNone), scanBlockHitsSolid(x, y, skipNone), [&] {
            return call("blockHitsSolid (no skip)", {x, y});
        });
        wrong.check(spikeBallHitsBlock(sx, y), scanSpikeBallHitsBlock(sx, y), [&] {
            return call("spikeBallHitsBlock", {sx, y});
        });
        wrong.check(pickUpTakes(sx, y), scanPickUp(sx, y), [&] {
            return call("pickUpBlock", {sx, y});
        });
    });
    // Skipping a block matters only where its own square is probed: every pixel around it.
    for (std::size_t self = 0; self < blocks.size(); ++self) {
        const int left = static_cast<int>(std::floor(blocks[self].x)) - 2;
        const int top = static_cast<int>(std::floor(blocks[self].y)) - 31;
        for (int y = top; y < top + 34; ++y) {
            for (int x = left; x < left + 34; ++x) {
                wrong.check(blockHitsSolid(x, y, self), scanBlockHitsSolid(x, y, self), [&] {
                    return call("blockHitsSolid", {x, y, static_cast<long long>(self)});
                });
            }
        }
    }
    EXPECT_EQ(wrong.count, 0);
}

// Every pixel of the window: a block lookup finds the block a scan finds, and some are found.
void expectBlocksFoundWhereTheyStand(const char* when) {
    Disagreements wrong;
    int found = 0;
    for (int y = 0; y < windowHeight; ++y) {
        for (int x = 0; x < windowWidth; ++x) {
            const sf::Vector2f point(static_cast<float>(x), static_cast<float>(y));
            const std::size_t expected = scanFirst(point, scrollX, UncarriedBlocks, skipNone);
            found += expected < blocks.size();
            wrong.check(firstBlockContaining(point, scrollX, UncarriedBlocks, skipNone), expected,
                        [&] {
                            return call(when, {x, y});
                        });
        }
    }
    EXPECT_EQ(wrong.count, 0) << when;
    EXPECT_GT(found, 0) << when;
}

TEST(BlockIndex, FollowsABlockPutDownAndTheRestartThatBringsItHome) {
    // The bot at level x 600 with the block in front of it at 630, on a floor.
    playOn({{10, 20, "SB"}, {11, 0, std::string(40, '#')}});
    ticks(2); // the restart's lift settles
    pressKey(sf::Keyboard::Space);
    releaseKey(sf::Keyboard::Space);
    tick();
    ASSERT_TRUE(player.carrying);

    player.x += 150; // five columns on, where a stale index would not look
    pressKey(sf::Keyboard::Space);
    releaseKey(sf::Keyboard::Space);
    lastTickMs = player.pickupTimeMs + 300 - tickSlotMs;
    tick();
    ASSERT_FALSE(player.carrying);
    ASSERT_EQ(blocks[0].x, 780);
    expectBlocksFoundWhereTheyStand("after the put-down");

    resetLevel();
    ASSERT_EQ(blocks[0].x, 630);
    expectBlocksFoundWhereTheyStand("after the restart");
}

INSTANTIATE_TEST_SUITE_P(Levels, Lookups, ::testing::ValuesIn(lookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
