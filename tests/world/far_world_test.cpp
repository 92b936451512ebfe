// Crates and spike balls far from the view: the tick steps only the ones that may change and
// works the others out when looked at, and every ball and crate must stand, at every tick,
// where a straight pass over all of them, one by one with full scans, puts it.
#include "app/input/script.h"
#include "app/loop/headless.h"
#include "common/state.h"
#include "game/tick.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/ball_tracks.h"
#include "world/blocks.h"
#include "world/level.h"
#include "world/lookup.h"
#include "world/play.h"
#include "world/play_events.h"
#include "world/play_state.h"
#include "world/spikeballs.h"

#include <SFML/Graphics/Rect.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

// --- the straight pass: every ball, then every crate, scanning every crate ---

struct World {
    // Each ball as spikeBallNow gives it for the present tick, so the snapshot holds a position
    // even for a ball the tick has not stepped itself.
    std::vector<SpikeBall> balls;
    // A copy of the game's crates, so stepping the snapshot leaves the game's own blocks
    // untouched.
    std::vector<Block> crates;
};

World worldNow() {
    World world;
    for (std::size_t i = 0; i < spikeBalls.size(); ++i) {
        world.balls.push_back(spikeBallNow(i));
    }
    world.crates = blocks;
    return world;
}

// True when a crate that is not at index skip and not carried covers point with its 30 by 30 box
// moved sideways by shiftX. The box is built in float, so with a large shiftX both the box and the
// point round to what a float can hold.
bool crateContains(const World& world, sf::Vector2f point, int shiftX, std::size_t skip) {
    for (std::size_t i = 0; i < world.crates.size(); ++i) {
        const Block& crate = world.crates[i];
        if (i != skip && !crate.carried &&
            sf::FloatRect(float(crate.x + shiftX), float(crate.y), 30.f, 30.f).contains(point)) {
            return true;
        }
    }
    return false;
}

// A ball at or past the end it is heading for only turns this tick and stays put. For example, x
// at maxX minus 2.5 going 2.5 moves to maxX, the next tick reverses without moving, and the tick
// after it goes back to maxX minus 2.5.
void stepBall(const World& world, SpikeBall& ball, int scroll) {
    const bool goOn =
        (ball.velocityX > 0 && ball.x < ball.maxX) || (ball.velocityX < 0 && ball.x > ball.minX);
    if (!goOn) {
        ball.velocityX = -ball.velocityX;
        return;
    }
    // The look-ahead is in window coordinates: the next x plus the view, truncated toward zero, so
    // x 600, speed 2.5 and view minus 1200 give minus 597.
    const int sx = static_cast<int>(ball.velocityX + ball.x + scroll);
    const int sy = static_cast<int>(ball.y);
    const sf::Vector2f a{float(sx), float(sy)};
    const sf::Vector2f b{float(sx + 30), float(sy)};
    // Both top corners of the ball's next spot are tested against crates moved by the same view,
    // and touching either turns the ball instead of moving it.
    if (crateContains(world, a, scroll, skipNone) || crateContains(world, b, scroll, skipNone)) {
        ball.velocityX = -ball.velocityX;
    } else {
        ball.x += ball.velocityX;
    }
}

// Probes one point, on the bottom pixel row of a 30-pixel tile whose top is y, at the left edge x.
// The crate at index self does not count as its own support.
bool solidBelow(const World& world, int x, int y, std::size_t self) {
    // Walls through the wall grid, which the lookup's own tests hold against a scan.
    const sf::Vector2f probe{float(x), float(y + 29)};
    return wallContains(probe, 0) || crateContains(world, probe, 0, self);
}

void stepCrate(World& world, std::size_t i) {
    Block& crate = world.crates[i];
    // Larger y is lower, and a negative velocityY falls, since the crate moves by minus velocityY.
    // A resting crate, with velocityY minus 1, probes y plus 30, the top pixel row of the tile
    // below, so it starts to fall as soon as that tile is free.
    if (!solidBelow(world, int(crate.x), int(crate.y - crate.velocityY), i)) {
        crate.y -= crate.velocityY;
        // From velocityY minus 1 and fallAcceleration 5, the next move is 6, and fallAcceleration
        // grows by fallAccelerationStep. Once the speed is 15 or more, it is set back to exactly
        // 15 after that tick's move, so a single move can exceed 15 before the clamp.
        if (crate.velocityY > -15.0) {
            crate.velocityY -= crate.fallAcceleration;
            crate.fallAcceleration += crate.fallAccelerationStep;
        } else {
            crate.velocityY = -15.0;
        }
    } else if (crate.velocityY != -1.0) {
        // Snaps to the nearest row, so y 247 becomes 240. It then drops whole rows while the probe
        // at y plus 31, inside the row below, finds nothing, and stops at the level's last row.
        crate.y = std::round(crate.y / 30) * 30;
        while (crate.y < (levelRows - 1) * 30 &&
               !solidBelow(world, int(crate.x), int(crate.y + 2.0), i)) {
            crate.y += 30;
        }
        crate.velocityY = -1.0;
        crate.fallAcceleration = 5.0;
    }
}

// All balls move against the crates as they stood before this tick. The crates then move in index
// order, and because the world is changed in place, each one sees the new places of those before
// it. Carried crates neither move nor block.
void straightPass(World& world, int scroll) {
    for (SpikeBall& ball : world.balls) {
        stepBall(world, ball, scroll);
    }
    for (std::size_t i = 0; i < world.crates.size(); ++i) {
        if (!world.crates[i].carried) {
            stepCrate(world, i);
        }
    }
}

// Every ball and crate of the game where the straight pass has it.
void expectWorld(const World& expected, const std::string& when) {
    // Balls are read through spikeBallNow, as in the snapshot, and compared exactly, with no
    // tolerance. The track and row in the message only identify the ball.
    ASSERT_EQ(expected.balls.size(), spikeBalls.size());
    for (std::size_t i = 0; i < expected.balls.size(); ++i) {
        const SpikeBall ball = spikeBallNow(i);
        ASSERT_TRUE(ball.x == expected.balls[i].x && ball.velocityX == expected.balls[i].velocityX)
            << when << ": ball " << i << " of track " << ball.minX << ".." << ball.maxX << " row "
            << ball.y << " at " << ball.x << " going " << ball.velocityX
            << ", straight: " << expected.balls[i].x << " going " << expected.balls[i].velocityX;
    }
    // Crates are matched by index, so the game must keep them in the order the snapshot copied
    // them.
    for (std::size_t i = 0; i < expected.crates.size(); ++i) {
        const Block& got = blocks[i];
        const Block& want = expected.crates[i];
        ASSERT_TRUE(got.x == want.x && got.y == want.y && got.velocityY == want.velocityY &&
                    got.fallAcceleration == want.fallAcceleration && got.carried == want.carried)
            << when << ": crate " << i << " at (" << got.x << ", " << got.y << ") v "
            << got.velocityY << ", straight: (" << want.x << ", " << want.y << ") v "
            << want.velocityY;
    }
}

// --- generated levels ---

// A wide level full of tracks and crates: crates in tracks, beside their ends, over them in
// the air, in stacks and over pits; walls scattered, a floor with gaps.
std::vector<std::string> crowdedLevel(unsigned seed, int columns) {
    // One seed builds the same level on every run of a build, so a failure can be replayed from
    // its seed.
    std::mt19937 random(seed);
    std::vector<std::string> rows(levelRows, std::string(std::size_t(columns), '.'));
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int c = 0; c < columns; ++c) {
        // chance is drawn for every column before the left-edge test, whereas below, the left-edge
        // test comes first and spares the draw. The first 12 columns always get floor and no
        // scattered walls, which leaves a clear start.
        rows[levelRows - 1][std::size_t(c)] = chance(0.93) || c < 12 ? '#' : '.';
        for (int r = 6; r < levelRows - 1; ++r) {
            if (c >= 12 && chance(0.05)) {
                rows[std::size_t(r)][std::size_t(c)] = '#';
            }
        }
    }
    // columns / 5 tracks, 100 for 500 columns, each with 1 to 8 red tiles on a row from 4 down to
    // just above the floor. The last red tile is at most column columns minus 3, and the cleared
    // end is at columns minus 2, still inside the row.
    for (int track = 0; track < columns / 5; ++track) {
        const int row = pick(4, levelRows - 2);
        const int first = pick(12, columns - 10);
        const int length = pick(1, 8);
        std::string& line = rows[std::size_t(row)];
        for (int c = first - 1; c <= first + length; ++c) {
            line[std::size_t(c)] = '.'; // a track ends where its red ends
        }
        for (int c = first; c < first + length; ++c) {
            line[std::size_t(c)] = 'R';
        }
    }
    // columns / 4 tries at a crate. A try that lands on a wall, or on red when the coin falls the
    // other way, places nothing, so fewer crates than tries can result.
    for (int crate = 0; crate < columns / 4; ++crate) {
        const int row = pick(3, levelRows - 2);
        const int column = pick(12, columns - 1);
        char& tile = rows[std::size_t(row)][std::size_t(column)];
        if (tile == '.' || (tile == 'R' && chance(0.5))) {
            tile = 'B'; // a crate on a track cuts it in two
        }
    }
    // The start is at column 5, on the row above the floor, inside the always-floored first 12
    // columns. The goal is near the right end.
    rows[levelRows - 2].replace(5, 1, "S");
    rows[levelRows - 2].replace(std::size_t(columns - 2), 1, "G");
    return rows;
}

// Requires more than 20 balls and more than 20 crates, so the comparisons cover a crowd.
// takeOrPutCrate also relies on there being at least one crate.
void loadCrowdedLevel(unsigned seed, int columns) {
    resetWithoutWindow();
    loadLevelFromRows(crowdedLevel(seed, columns));
    ASSERT_GT(spikeBalls.size(), 20u);
    ASSERT_GT(blocks.size(), 20u);
}

// --- the world's stages alone, with the view anywhere, crates taken and put by hand ---

// Views near the level and far out, where a float no longer holds every whole pixel and a
// ball's turn at a crate depends on the view.
int someView(std::mt19937& random) {
    // A float holds every whole number only up to 16777216. Added to a ball's x, views near plus
    // or minus 16777000 straddle that limit, and views near 40 and 59 million lie where floats
    // step by 4.
    const int views[] = {startScrollX, -1200,    -3000,     -6000,    16777000,
                         -16778000,    40000003, -40000001, 59000000, -58999998};
    const int view = views[std::uniform_int_distribution<int>(0, 9)(random)];
    // A jitter of up to 90 pixels each way, three tiles, keeps a view from recurring exactly.
    return view + std::uniform_int_distribution<int>(-90, 90)(random);
}

// Taking only marks a crate carried where it stands. Putting drops it at a random column and
// height with the lift velocity and start acceleration. oldColumn, read before any change, goes to
// moveBlockInIndex when a crate is put and to noteBlockMoved in both cases.
void takeOrPutCrate(std::mt19937& random) {
    const std::size_t i = std::uniform_int_distribution<std::size_t>(0, blocks.size() - 1)(random);
    Block& crate = blocks[i];
    const double oldColumn = std::floor(crate.x / tileSize);
    if (!crate.carried) {
        crate.carried = true;
    } else {
        const int columns = levelWidth / tileSize;
        crate.carried = false;
        crate.x = tileSize * std::uniform_int_distribution<int>(0, columns - 1)(random);
        crate.y = std::uniform_int_distribution<int>(0, 600)(random);
        crate.velocityY = blockLiftVelocity;
        crate.fallAcceleration = blockStartAcceleration;
        moveBlockInIndex(i, oldColumn);
    }
    noteBlockMoved(i, oldColumn);
}

// Runs the world's stages alone, with no player. Every 37 ticks the view jumps, 8 percent of ticks
// take or put a crate, and tick 600 resets the level mid-run. Each tick the snapshot is taken
// first and stepped with the same view. It is then compared after moveSpikeBalls and updateBlocks,
// which also run balls first.
TEST(FarWorld, BallsAndCratesStandWhereTheStraightPassPutsThemWithTheViewAnywhere) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        loadCrowdedLevel(seed, 500);
        resetLevel();
        std::mt19937 random(seed);
        for (int t = 0; t < 1000; ++t) {
            if (t % 37 == 0) {
                scrollX = someView(random);
            }
            if (std::bernoulli_distribution(0.08)(random)) {
                takeOrPutCrate(random);
            }
            if (t == 600) {
                resetLevel();
            }
            World expected = worldNow();
            straightPass(expected, scrollX);
            moveSpikeBalls();
            updateBlocks();
            expectWorld(expected, "seed " + std::to_string(seed) + ", tick " + std::to_string(t) +
                                      ", view " + std::to_string(scrollX));
        }
    }
}

// --- whole ticks with a player's keys ---

void holdOrLetGo(std::mt19937& random, Key key, double press, double release, bool& held) {
    if (!held && std::bernoulli_distribution(press)(random)) {
        pressKey(key);
        held = true;
    } else if (held && std::bernoulli_distribution(release)(random)) {
        releaseKey(key);
        held = false;
    }
}

// Picking up, putting down and restarting change crates or the level in ways the straight pass
// does not model, so a tick with any of them is not compared. The next tick's snapshot starts
// again from the game's state.
bool changedByTheBot(const std::vector<GameEvent>& events) {
    for (const GameEvent& event : events) {
        if (event.kind == EventPickUp || event.kind == EventPutDown || event.kind == EventRestart) {
            return true;
        }
    }
    return false;
}

// D is pressed often and rarely let go, so the player mostly runs right. Space is tapped one tick
// in 25 and R one in 500. The snapshot is stepped only if the game, as seen before the tick, is
// neither paused nor on the title screen.
TEST(FarWorld, LongRandomPlayKeepsEveryBallAndCrateWhereTheStraightPassHasThem) {
    for (unsigned seed = 11; seed <= 12; ++seed) {
        loadCrowdedLevel(seed, 500);
        startPlay();
        headlessDrawing = false;
        std::mt19937 random(seed);
        bool right = false, left = false, jump = false;
        for (int t = 0; t < 2500; ++t) {
            holdOrLetGo(random, Key::D, 0.2, 0.05, right);
            holdOrLetGo(random, Key::A, 0.03, 0.3, left);
            holdOrLetGo(random, Key::W, 0.1, 0.3, jump);
            if (std::bernoulli_distribution(0.04)(random)) {
                pressKey(Key::Space);
                releaseKey(Key::Space);
            }
            if (std::bernoulli_distribution(0.002)(random)) {
                pressKey(Key::R);
                releaseKey(Key::R);
            }
            World expected = worldNow();
            if (!paused && !onTitleScreen) {
                straightPass(expected, scrollX);
            }
            tick();
            if (!changedByTheBot(tickEvents)) {
                expectWorld(expected,
                            "seed " + std::to_string(seed) + ", tick " + std::to_string(t));
            }
        }
    }
}

// --- the indexes against scans ---

TEST(FarWorld, BallsReachingMatchesAScanOfEveryTrack) {
    // Runs 400 queries reaching three columns and one row past each edge of the level. The scan
    // counts a ball when its row lies in the range and its track's columns, widened by one on each
    // side, overlap the query. A track from x 600 to 690 covers columns 20 to 23, widened to 19 to
    // 24, so the query 24 to 30 must find it. The sort allows any order from the index.
    loadCrowdedLevel(21, 300);
    std::mt19937 random(21);
    for (int q = 0; q < 400; ++q) {
        const long first = std::uniform_int_distribution<long>(-3, 302)(random);
        const long last = first + std::uniform_int_distribution<long>(0, 45)(random);
        const int firstRow = std::uniform_int_distribution<int>(-1, levelRows)(random);
        const int lastRow = firstRow + std::uniform_int_distribution<int>(0, 5)(random);
        std::vector<std::size_t> found;
        ballsReaching(first, last, firstRow, lastRow, found);
        std::sort(found.begin(), found.end());
        std::vector<std::size_t> scanned;
        for (std::size_t i = 0; i < spikeBalls.size(); ++i) {
            const SpikeBall& ball = spikeBalls[i];
            const long row = long(ball.y) / tileSize;
            if (row >= firstRow && row <= lastRow && ball.minX / tileSize - 1 <= last &&
                ball.maxX / tileSize + 1 >= first) {
                scanned.push_back(i);
            }
        }
        ASSERT_EQ(found, scanned) << "columns " << first << ".." << last << ", rows " << firstRow
                                  << ".." << lastRow;
    }
}

// freeBallAfter(start, t) must give at once what t single steps give. Because turns cost a tick, a
// round trip at speed 2.5 takes 2 for one tile, 26 for two and 194 for nine. A run of 24 times
// tiles times 3, plus 7 ticks, covers at least three round trips.
TEST(FarWorld, ARoundTripWorkedOutIsTheOneSteppedTickByTick) {
    // Tracks of 1, 2 and 9 tiles, from every kind of place on them, over many periods.
    for (int tiles : {1, 2, 9}) {
        SpikeBall start;
        start.minX = 600;
        start.maxX = 600 + 30 * (tiles - 1);
        start.y = 90;
        // Starts every 12.5 pixels, a multiple of the speed, so stepping lands exactly on both
        // ends and an exact comparison holds.
        for (double x = start.minX; x <= start.maxX; x += 12.5) {
            for (double velocity : {2.5, -2.5}) {
                start.x = x;
                start.velocityX = velocity;
                SpikeBall stepped = start;
                for (long long t = 1; t <= 24 * tiles * 3 + 7; ++t) {
                    const bool goOn = (stepped.velocityX > 0 && stepped.x < stepped.maxX) ||
                                      (stepped.velocityX < 0 && stepped.x > stepped.minX);
                    if (goOn) {
                        stepped.x += stepped.velocityX;
                    } else {
                        stepped.velocityX = -stepped.velocityX;
                    }
                    const SpikeBall worked = freeBallAfter(start, t);
                    ASSERT_TRUE(worked.x == stepped.x && worked.velocityX == stepped.velocityX)
                        << tiles << " tiles from " << x << " going " << velocity << ", tick " << t
                        << ": " << worked.x << " against " << stepped.x;
                }
            }
        }
    }
}

} // namespace
