// Play through the keyboard: D walks the bot and, past the 900 mark, scrolls the level;
// W jumps; Space picks a block up and puts it down again elsewhere.
#include "scenario.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class Play : public GameScenario {
  protected:
    // The bot facing right, empty-handed, anywhere on the floor.
    std::optional<sf::Vector2i> findBot(const sf::Image& shot) {
        return findSprite(shot, art.playerRight, {0, startY, 1170, 0});
    }
};

// Marker walls hang in row 2 every 5 tiles, so their screen x shows the scroll.
const int markerY = 60;
const int markerGap = 150;

std::vector<std::string> scrollingLevel() {
    std::vector<std::string> rows = roomLevel(80);
    for (int column = 0; column < 80; column += markerGap / 30) {
        rows[markerY / 30][column] = '#';
    }
    return rows;
}

TEST_F(Play, HoldingDWalksTheBotAndPastTheMarkScrollsTheLevelAndWJumps) {
    ASSERT_NO_FATAL_FAILURE(launch(scrollingLevel()));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    const sf::Image first = game.capture();
    ASSERT_EQ(findSpriteInRow(first, art.wall, markerY),
              (std::vector<int>{0, 150, 300, 450, 600, 750, 900, 1050}));
    ASSERT_TRUE(spriteAt(first, art.playerRight, startX, startY));

    int botX = startX;
    bool walkedOnScreen = false;
    int scrolledBy = 0;
    ASSERT_TRUE(game.keyDown("d"));
    const auto scrolled = game.waitForScreen(
        "the marker walls scrolled left",
        [&](const sf::Image& shot, std::string& seen) {
            if (const auto bot = findBot(shot)) {
                botX = bot->x;
                walkedOnScreen = walkedOnScreen || (botX > startX + 5 && botX < 895);
            }
            const std::vector<int> walls = findSpriteInRow(shot, art.wall, markerY);
            seen = "bot at x " + std::to_string(botX) + ", marker walls at";
            for (int x : walls) {
                seen += " " + std::to_string(x);
            }
            if (walls.size() < 6) {
                return false;
            }
            // Every marker moves by the same amount.
            const int shift = (markerGap - walls[0] % markerGap) % markerGap;
            for (int x : walls) {
                if ((x + shift) % markerGap != 0) {
                    return false;
                }
            }
            scrolledBy = shift;
            return shift != 0;
        },
        Millis(10000));
    ASSERT_TRUE(game.keyUp("d"));
    ASSERT_TRUE(scrolled);
    EXPECT_TRUE(walkedOnScreen) << "the bot was never seen between its start and the 900 mark";
    // While the level scrolls the bot stays on the mark instead of walking on.
    EXPECT_GE(botX, 899);
    EXPECT_LE(botX, 910);

    // Jump: the bot rises well above the floor and comes down on it again.
    int lowestY = startY;
    const Rect column{botX - 3, startY - 130, 6, 135};
    EXPECT_TRUE(
        game.pressUntil("w", "the bot in the air", [&](const sf::Image& shot, std::string& seen) {
            const auto bot = findSprite(shot, art.playerRight, column);
            lowestY = bot ? std::min(lowestY, bot->y) : lowestY;
            seen = "the bot's top at best at y " + std::to_string(lowestY);
            return lowestY <= startY - 40;
        }));
    EXPECT_TRUE(game.waitForScreen("the bot back on the floor",
                                   [&](const sf::Image& shot, std::string& seen) {
                                       const auto bot = findSprite(shot, art.playerRight, column);
                                       seen = bot ? "the bot at y " + std::to_string(bot->y)
                                                  : "no bot near x " + std::to_string(botX);
                                       return bot && bot->y == startY;
                                   }));
}

TEST_F(Play, SpacePicksABlockUpAndPutsItDownInTheNextColumn) {
    std::vector<std::string> rows = roomLevel();
    rows[feetRow][startColumn + 1] = 'B';
    ASSERT_NO_FATAL_FAILURE(launch(rows));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    const int homeX = startX + 30, floorY = startY + 30;
    // A restart lifts every block by a pixel; it settles again in the next tick.
    ASSERT_TRUE(game.waitForScreen(
        "the block resting beside the bot", [&](const sf::Image& shot, std::string& seen) {
            seen = "no block at (" + std::to_string(homeX) + ", " + std::to_string(floorY) + ")";
            return spriteAt(shot, art.block, homeX, floorY);
        }));

    ASSERT_TRUE(game.pressUntil(
        "space", "the block in the bot's hands", [&](const sf::Image& shot, std::string& seen) {
            const bool gone = !spriteAt(shot, art.block, homeX, floorY);
            const bool held = spriteAt(shot, art.playerRightBlock, startX, startY);
            seen = std::string("block ") + (gone ? "gone" : "still in its place") +
                   (held ? ", bot carrying" : ", bot empty-handed");
            return gone && held;
        }));
    // A put-down comes only more than 250 ms after the pick-up.
    std::this_thread::sleep_for(Millis(300));

    // Carry it a little way right.
    int botX = startX;
    ASSERT_TRUE(game.pressUntil(
        "d", "the bot carrying the block to the right",
        [&](const sf::Image& shot, std::string& seen) {
            const auto bot = findSprite(shot, art.playerRightBlock, {startX, startY, 80, 0});
            botX = bot ? bot->x : botX;
            seen = "the carrying bot at best at x " + std::to_string(botX);
            return botX >= startX + 12;
        }));
    int lastX = -1;
    ASSERT_TRUE(
        game.waitForScreen("the bot standing still", [&](const sf::Image& shot, std::string& seen) {
            const auto bot = findSprite(shot, art.playerRightBlock, {startX, startY, 120, 0});
            const bool still = bot && bot->x == lastX;
            lastX = bot ? bot->x : -1;
            seen = "the carrying bot at x " + std::to_string(lastX);
            return still;
        }));
    botX = lastX;

    std::vector<int> blocks;
    ASSERT_TRUE(game.pressUntil("space", "the block on the floor again",
                                [&](const sf::Image& shot, std::string& seen) {
                                    // The bot may stand over a few of its pixels.
                                    blocks = findSpriteInRow(shot, art.block, floorY, 0.8);
                                    seen = std::to_string(blocks.size()) + " blocks on the floor";
                                    return !blocks.empty();
                                }));
    ASSERT_EQ(blocks.size(), 1u);
    const int placedX = blocks[0];
    EXPECT_EQ(placedX % 30, 0) << "the block is off the grid at x " << placedX;
    EXPECT_NE(placedX, homeX) << "the block went back to where it was picked up";
    // The first grid column at or beyond the bot's reach, 25 pixels ahead of it.
    EXPECT_GE(placedX, botX + 24) << "bot at x " << botX;
    EXPECT_LT(placedX, botX + 25 + 30 + 1) << "bot at x " << botX;
}

} // namespace
