// Leaving out tiles the window cannot show: whole runs played twice, drawing everything
// and culled, give every tick the same on-screen draw list and, drawn into the real
// window and read back, the same pixels byte for byte; on the shipped level and a wide one.
#include "app/loop/headless.h"
#include "app/platform/window.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Walls, blocks, spike balls and goal squares: the only items culling may leave out.
bool isTile(const DrawItem& item) {
    if (item.kind == DrawPicture) {
        return item.key == "wall" || item.key == "block" || item.key == "enemy";
    }
    return item.kind == DrawRect && item.width == 30 && item.height == 30 &&
           item.color == sf::Color(0, 255, 0, 170);
}

bool whollyOffScreen(const DrawItem& item) {
    return item.x + 30 <= 0 || item.x >= windowWidth;
}

bool sameItem(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.key == b.key && a.text == b.text && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.color == b.color && a.size == b.size &&
           a.alignment == b.alignment;
}

// A run drawing everything: each tick's draw list without the tiles wholly off screen,
// the whole list of every shotEvery-th tick, how many tiles were drawn off screen on
// either side, and how far the view went.
struct RecordedRun {
    std::vector<std::vector<DrawItem>> frames;
    std::map<int, std::vector<DrawItem>> wholeFrames;
    int drawnLeftOfWindow = 0;
    int drawnRightOfWindow = 0;
    int lowestScrollX = 0;
    bool damaged = false;
    int shotsCompared = 0;
};

// Where two draw lists part, described.
std::string firstDifference(const std::vector<DrawItem>& all, const std::vector<DrawItem>& culled) {
    const auto at = std::mismatch(all.begin(), all.end(), culled.begin(), culled.end(), sameItem);
    const std::size_t i = std::size_t(at.first - all.begin());
    return "item " + std::to_string(i) + ": drawing all " +
           (at.first == all.end() ? "ends" : describe(*at.first)) + ", culled " +
           (at.second == culled.end() ? "ends" : describe(*at.second));
}

// The pixels of a draw list, drawn as the game draws it over a plain magenta window.
sf::Image pixelsOf(const std::vector<DrawItem>& frame) {
    window->clear(sf::Color::Magenta);
    for (const DrawItem& item : frame) {
        drawIntoWindow(item);
    }
    return captureWindow();
}

// Both lists of a tick drawn into the real window, one after the other, byte for byte
// the same. A first drawing loads whatever the window loads on first use (the glyphs
// of a text first shown), so both meet the window in the same state.
void expectSamePixels(int t, const std::vector<DrawItem>& all,
                      const std::vector<DrawItem>& culled) {
    pixelsOf(culled);
    const sf::Image culledPixels = pixelsOf(culled);
    const sf::Image allPixels = pixelsOf(all);
    ASSERT_EQ(allPixels.getSize(), sf::Vector2u(windowWidth, windowHeight));
    ASSERT_EQ(culledPixels.getSize(), allPixels.getSize());
    EXPECT_EQ(std::memcmp(allPixels.getPixelsPtr(), culledPixels.getPixelsPtr(),
                          std::size_t(windowWidth) * windowHeight * 4),
              0)
        << "pixels of tick " << t;
    // The frame shows the level, not only the magenta where nothing was drawn.
    EXPECT_NE(allPixels.getPixel(600, 330), sf::Color::Magenta) << "tick " << t;
}

// Plays the replay from a fresh start on the level `load` reads, every tile drawn, and
// keeps the run; or, given that run, plays it again culled and compares each tick as it
// comes: its on-screen draw list always, its pixels every shotEvery-th tick.
RecordedRun playRecorded(const std::function<void()>& load, const std::string& replay,
                         int tickCount, int shotEvery, const RecordedRun* drawingAll = nullptr) {
    resetHarness();
    load();
    startPlay();
    cullOffscreen = drawingAll != nullptr;
    recordDrawing();
    RecordedRun run;
    run.lowestScrollX = scrollX;
    std::string error;
    GameRun events;
    EXPECT_TRUE(parseRun(replay, events, error)) << error;
    std::vector<DrawItem> frame;
    int differing = 0;
    playRun(events, tickCount, nullptr, [&](int t) {
        frame.clear();
        for (const DrawItem& item : drawnItems) {
            if (isTile(item) && whollyOffScreen(item)) {
                (item.x < 0 ? run.drawnLeftOfWindow : run.drawnRightOfWindow) += 1;
            } else {
                frame.push_back(item);
            }
        }
        run.lowestScrollX = std::min(run.lowestScrollX, scrollX);
        run.damaged = run.damaged || damageCountdown != 0;
        const bool shot = t % shotEvery == 0;
        if (drawingAll == nullptr) {
            run.frames.push_back(frame);
            if (shot) {
                run.wholeFrames[t] = drawnItems;
            }
        } else if (std::size_t(t) < drawingAll->frames.size()) {
            const std::vector<DrawItem>& expected = drawingAll->frames[t];
            const bool same = frame.size() == expected.size() &&
                              std::equal(frame.begin(), frame.end(), expected.begin(), sameItem);
            if (!same && ++differing <= 3) {
                ADD_FAILURE() << "tick " << t << ", " << firstDifference(expected, frame);
            }
            if (shot) {
                expectSamePixels(t, drawingAll->wholeFrames.at(t), drawnItems);
                ++run.shotsCompared;
            }
        }
        drawnItems.clear();
    });
    EXPECT_EQ(differing, 0) << "ticks whose on-screen draw lists differ";
    return run;
}

// The culled run drew no tile off screen, and had its pixels compared.
void expectCulled(const RecordedRun& culled, int shots) {
    EXPECT_EQ(culled.drawnLeftOfWindow + culled.drawnRightOfWindow, 0);
    EXPECT_EQ(culled.shotsCompared, shots);
}

TEST(Culling, ShippedLevelsWinningRunLooksTheSame) {
    resetHarness(); // back in the repository root, where the shipped files lie
    std::ifstream file("level editor/winning run.txt");
    ASSERT_TRUE(file) << "the shipped run is missing";
    const std::string replay((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    const auto load = [] {
        loadLevel();
        loadWorldTextures();
        loadPlayerTextures();
    };
    const int winningTick = 871;
    const int shotEvery = 180;
    const RecordedRun all = playRecorded(load, replay, winningTick, shotEvery);
    ASSERT_TRUE(levelWon);
    const RecordedRun culled = playRecorded(load, replay, winningTick, shotEvery, &all);
    ASSERT_TRUE(levelWon);

    EXPECT_GT(all.drawnLeftOfWindow, 0) << "the run scrolls tiles out on the left";
    EXPECT_GT(all.drawnRightOfWindow, 0) << "the level reaches beyond the window";
    expectCulled(culled, (winningTick + shotEvery - 1) / shotEvery);
}

// 320 columns: a floor; walls in a pattern high up; blocks resting on ledges, and blocks
// falling into spike-ball tracks where they turn the balls; goal squares high up along the
// way; and a track at the bot's feet that damages it, so the view scrolls back to the
// start and the level restarts.
std::vector<std::string> wideLevelRows() {
    const int columns = 320;
    std::vector<std::string> rows(levelRows, std::string(columns, '.'));
    for (int row = 0; row <= 9; ++row) {
        for (int column = 0; column < columns; ++column) {
            if ((column * 7 + row * 13) % 10 < 3) {
                rows[row][column] = '#';
            }
        }
    }
    rows[21] = std::string(columns, '#');
    for (int column = 3; column + 8 < columns; column += 16) {
        rows[13][column] = 'B';
        rows[14][column] = '#';
        // A block from row 2 lands in row 12 between two tracks.
        rows[2][column + 4] = 'B';
        for (int row = 3; row <= 12; ++row) {
            rows[row][column + 4] = '.';
        }
        rows[13][column + 4] = '#';
        rows[12].replace(column + 1, 3, "RRR");
        rows[12].replace(column + 5, 2, "RR");
        rows[1][column + 7] = 'G';
    }
    rows[20][40] = 'S';
    rows[20].replace(75, 2, "RR");
    return rows;
}

TEST(Culling, WideLevelRunScrollingBothWaysLooksTheSame) {
    const auto load = [] { loadLevelFromRows(wideLevelRows()); };
    // GameRun right, hopping now and then, until a ball at the feet sends the view back.
    const std::string replay = "0 +D\n30 W\n90 W\n150 W\n200 W\n";
    const int tickCount = 280;
    const int shotEvery = 40; // the damage and the way back among them
    const RecordedRun all = playRecorded(load, replay, tickCount, shotEvery);
    ASSERT_LT(all.lowestScrollX, startScrollX - 300) << "the view must scroll well right";
    ASSERT_TRUE(all.damaged);
    ASSERT_EQ(scrollX, startScrollX) << "and come back with the restart";
    const RecordedRun culled = playRecorded(load, replay, tickCount, shotEvery, &all);

    EXPECT_GT(all.drawnLeftOfWindow, 0);
    EXPECT_GT(all.drawnRightOfWindow, 0);
    expectCulled(culled, (tickCount + shotEvery - 1) / shotEvery);
}

} // namespace
