// The two ends of a run: walking into a spike ball damages the bot and brings it back to
// its start; reaching the goal shows the win screen, whose return line leads to the title.
#include "scenario.h"

#include <gtest/gtest.h>

namespace {

class DamageAndWin : public GameScenario {};

TEST_F(DamageAndWin, WalkingIntoASpikeBallShowsBotDamagedAndReturnsTheBotToItsStart) {
    std::vector<std::string> rows = roomLevel();
    // A track starting two tiles right of the bot; the ball never reaches the start.
    for (int column = startColumn + 2; column <= startColumn + 5; ++column) {
        rows[feetRow][column] = 'R';
    }
    ASSERT_NO_FATAL_FAILURE(launch(rows));
    ASSERT_NO_FATAL_FAILURE(startPlay());

    ASSERT_TRUE(game.pressUntil("d", "the damage panel", damagePanel(art)));
    EXPECT_TRUE(game.waitForScreen(
        "the bot whole again at its start, without the panel",
        [&](const sf::Image& shot, std::string& seen) {
            const bool panel = damagePanel(art)(shot, seen);
            const bool home = spriteAt(shot, art.playerRight, startX, startY);
            seen = std::string(panel ? "the panel is up" : "no panel") +
                   (home ? ", an opaque bot at the start" : ", no opaque bot at the start");
            return !panel && home;
        }));
}

TEST_F(DamageAndWin, ReachingTheGoalShowsTheWinScreenWhoseReturnLineLeadsToTheTitle) {
    std::vector<std::string> rows = roomLevel();
    const int goalColumn = startColumn + 3;
    rows[feetRow][goalColumn] = 'G';
    ASSERT_NO_FATAL_FAILURE(launch(rows));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    std::string seen;
    EXPECT_TRUE(fillOverBackground(game.capture(), art, sf::Color(0, 255, 0, 170),
                                   {{goalColumn * 30 + 15, feetRow * 30 + 15}}, seen))
        << "the goal square: " << seen;

    ASSERT_TRUE(game.pressUntil("d", "the win screen", winScreen(art)));
    // The click area is narrower than the frame; its middle is inside both.
    ASSERT_TRUE(game.movePointer(600, 442));
    EXPECT_TRUE(game.waitForScreen(
        "the return line turned green under the pointer",
        colourShown(textGreen, {409, 432, 383, 23}, 10, "green text in the return line")));
    ASSERT_TRUE(game.buttonDown(1));
    const auto toTitle = game.waitForScreen("the title screen", titleScreen(art));
    ASSERT_TRUE(game.buttonUp(1));
    EXPECT_TRUE(toTitle);
}

} // namespace
