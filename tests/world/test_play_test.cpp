// Test-play from a column: where in a column the bot is stood (a table of columns), the copy of
// the picture with its start moved there, and the real game started from that copy standing
// the bot there and bringing it back there after a fall.
#include "player/player.h"
#include "support/harness.h"
#include "support/painting.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/play.h"
#include "world/play_state.h"
#include "world/test_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A picture three columns wide whose middle column holds `tiles`, top down, in level characters.
sf::Image columnPicture(const std::string& tiles, unsigned height = levelRows) {
    std::vector<TilePixel> pixels;
    for (unsigned row = 0; row < tiles.size() && row < height; ++row) {
        pixels.push_back({1, row, tileColorOf(tiles[row])});
    }
    return paint(3, height, pixels);
}

std::string dots(int count) {
    return std::string(static_cast<std::size_t>(count), '.');
}

struct StandCase {
    const char* name;
    std::string tiles; // the column, top down
    int row;           // the start's row, -1 for none
};

TEST(ColumnStandPlace, TheHighestSolidTileWithTwoFreeTilesAbove) {
    const std::vector<StandCase> cases = {
        {"a floor", dots(21) + "#", 20},
        {"a crate on a wall", dots(15) + "B#", 14},
        {"the highest of two ledges", dots(9) + "#" + dots(11) + "#", 8},
        {"a wall at row 2, the bot's head in row 0", "..#", 1},
        {"walls at rows 0 and 1 only", "##", -1},
        {"a wall at row 1 over room further down", ".#" + dots(19) + "#", 20},
        {"gaps of one tile all the way down", ".#.#.#.#.#.#.#.#.#.#.#", -1},
        {"a ledge with a one-tile gap above it, a floor with room", "#.#" + dots(18) + "#", 20},
        {"a track on the ledge, room on the floor", dots(10) + "R#" + dots(9) + "#", 20},
        {"a goal where the head would be", dots(19) + "G.#", -1},
        {"spike balls, a goal and a start are not solid", dots(17) + "RG" + "..#", 20},
        {"an earlier start counts as free", dots(19) + "S.#", 20},
        {"an empty column", "", -1},
    };
    for (const StandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sf::Image picture = columnPicture(c.tiles);
        TilePlace start{-7, -7};
        ASSERT_EQ(columnStandPlace(viewOf(picture), 1, start), c.row >= 0);
        if (c.row >= 0) {
            EXPECT_EQ(start.column, 1);
            EXPECT_EQ(start.row, c.row);
        } else {
            EXPECT_EQ(start.column, -7); // left alone
        }
    }
}

TEST(ColumnStandPlace, ReadsOnlyTheLevelRowsThePictureHasAndItsColumns) {
    TilePlace start;
    // A short picture: its floor is its own last row.
    EXPECT_TRUE(columnStandPlace(viewOf(columnPicture(dots(5) + "#", 6)), 1, start));
    EXPECT_EQ(start.row, 4);
    // Rows below the level are the maker's own, never a floor.
    EXPECT_FALSE(columnStandPlace(viewOf(columnPicture(dots(22) + "#", 24)), 1, start));
    // A see-through wall is a wall; a near-black pixel is empty.
    const sf::Image faint = paint(1, levelRows, {{0, 21, sf::Color(0, 0, 0, 40)}});
    EXPECT_TRUE(columnStandPlace(viewOf(faint), 0, start));
    const sf::Image nearBlack = paint(1, levelRows, {{0, 21, sf::Color(4, 4, 4)}});
    EXPECT_FALSE(columnStandPlace(viewOf(nearBlack), 0, start));
    const sf::Image floor = columnPicture(dots(21) + "#");
    EXPECT_FALSE(columnStandPlace(viewOf(floor), -1, start));
    EXPECT_FALSE(columnStandPlace(viewOf(floor), 3, start));
    EXPECT_FALSE(columnStandPlace(viewOf(sf::Image()), 0, start));
}

TEST(TestPlayPicture, MovesEveryStartOfTheLevelRowsAndNothingElse) {
    // Starts opaque, see-through and below the level, a stray and a see-through note.
    const sf::Image picture = paint(6, levelRows + 2,
                                    {{0, 0, startColor},
                                     {5, 21, startColor},
                                     {2, 3, sf::Color(0, 0, 255, 30)},
                                     {1, levelRows, startColor},
                                     {3, 3, sf::Color(0, 0, 250)},
                                     {4, 4, sf::Color(90, 90, 200, 40)},
                                     {0, 21, wallColor}});
    const sf::Image same = testPlayPicture(viewOf(picture), nullptr);
    ASSERT_EQ(same.getSize(), picture.getSize());
    const std::size_t bytes = std::size_t(6) * (levelRows + 2) * 4;
    EXPECT_TRUE(
        std::equal(picture.getPixelsPtr(), picture.getPixelsPtr() + bytes, same.getPixelsPtr()));

    const TilePlace start{3, 10};
    const sf::Image moved = testPlayPicture(viewOf(picture), &start);
    ASSERT_EQ(moved.getSize(), picture.getSize());
    for (unsigned row = 0; row < picture.getSize().y; ++row) {
        for (unsigned column = 0; column < 6; ++column) {
            sf::Color expected = picture.getPixel(column, row);
            if (row < unsigned(levelRows) && blueprintTileOf(expected) == BlueprintStart) {
                expected = sf::Color::White;
            }
            if (column == 3 && row == 10) {
                expected = startColor;
            }
            EXPECT_EQ(moved.getPixel(column, row), expected) << column << ", " << row;
        }
    }
    const LevelSummary summary = checkBlueprint(moved).summary;
    EXPECT_EQ(summary.starts, 1);
    EXPECT_EQ(summary.startColumn, 3);
    EXPECT_EQ(summary.startRow, 10);
    // A place outside the level's rows plays the level as it is.
    const TilePlace below{3, levelRows};
    const sf::Image unmoved = testPlayPicture(viewOf(picture), &below);
    EXPECT_TRUE(
        std::equal(picture.getPixelsPtr(), picture.getPixelsPtr() + bytes, unmoved.getPixelsPtr()));
}

TEST(TestPlayPicture, TheGameStandsTheBotThereAndBringsItBackAfterAFall) {
    // The level's own start on the floor at the left; a pillar in column 5 whose top is row 16,
    // a pit right of it down to the window's bottom, and the floor again beyond with the goal.
    std::vector<std::string> rows(levelRows);
    for (int row = 16; row < 20; ++row) {
        rows[static_cast<std::size_t>(row)] = ".....#";
    }
    rows[20] = ".S...#" + dots(20) + "G";
    rows[21] = "######" + dots(6) + std::string(20, '#');
    const sf::Image level = blueprintFromRows(rows);
    TilePlace start;
    ASSERT_TRUE(columnStandPlace(viewOf(level), 5, start));
    ASSERT_EQ(start.row, 15);

    resetWithoutWindow();
    useBlueprint(testPlayPicture(viewOf(level), &start));
    loadLevel();
    resetPlayer();
    startPlay();
    const double standY = 14 * tileSize; // the bot's top, a tile above the start's tile
    EXPECT_EQ(playerStartY, standY);
    EXPECT_EQ(startScrollX, 210 - 5 * tileSize);
    ticks(10);
    EXPECT_DOUBLE_EQ(player.x, 210);
    EXPECT_DOUBLE_EQ(player.y, standY);
    EXPECT_TRUE(player.onGround);

    pressKey(sf::Keyboard::D);
    for (int guard = 0; damageCountdown == 0 && guard < 200; ++guard) {
        tick();
    }
    releaseKey(sf::Keyboard::D);
    ASSERT_GT(damageCountdown, 0) << "the bot never fell into the pit";
    for (int guard = 0; (damageCountdown > 0 || player.resetPending) && guard < 600; ++guard) {
        tick();
    }
    ASSERT_EQ(damageCountdown, 0);
    ticks(10);
    EXPECT_DOUBLE_EQ(player.x, 210);
    EXPECT_DOUBLE_EQ(player.y, standY);
    EXPECT_TRUE(player.onGround);
    EXPECT_EQ(scrollX, startScrollX);
}

} // namespace
