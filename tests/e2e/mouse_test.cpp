// The mouse as a player uses it: a left click prints the pointer's position once, a right
// click prints nothing, and "Back to Menu" on the pause screen leads to the title screen.
#include "scenario.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The game polls the pointer every 50 ms: after this long a new position is surely
// recorded, and a press held this long surely seen.
const Millis settle(250);

class Mouse : public GameScenario {
  protected:
    // Moves the pointer and waits until the game has recorded it.
    ::testing::AssertionResult pointAt(int x, int y) {
        const ::testing::AssertionResult moved = game.movePointer(x, y);
        std::this_thread::sleep_for(settle);
        return moved;
    }
    // A left click, held until the game has printed its line number `line` and then over
    // a few more polls, which must not print it again.
    ::testing::AssertionResult leftClickPrinting(std::size_t line) {
        const ::testing::AssertionResult down = game.buttonDown(1);
        const ::testing::AssertionResult printed = game.waitForOutputLines(line);
        std::this_thread::sleep_for(settle);
        const ::testing::AssertionResult up = game.buttonUp(1);
        return !down ? down : !printed ? printed : up;
    }
};

TEST_F(Mouse, LeftClickPrintsThePositionOnceAndRightClickNothing) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));

    ASSERT_TRUE(pointAt(412, 305));
    ASSERT_TRUE(leftClickPrinting(1));
    ASSERT_TRUE(pointAt(700, 500));
    ASSERT_TRUE(game.buttonDown(3));
    std::this_thread::sleep_for(settle);
    ASSERT_TRUE(game.buttonUp(3));
    // The right click had its chance to print while the pointer settles here.
    ASSERT_TRUE(pointAt(37, 600));
    ASSERT_TRUE(leftClickPrinting(2));
    std::this_thread::sleep_for(settle);
    EXPECT_EQ(game.output(), "Mouse: 412\t305\nMouse: 37\t600\n");
}

TEST_F(Mouse, BackToMenuLeadsToTheTitleScreenWhereEscapeDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(launch(roomLevel()));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    ASSERT_NO_FATAL_FAILURE(pauseWithEscape());
    const auto toggled = Clock::now();

    ASSERT_TRUE(game.movePointer(235, 83));
    EXPECT_TRUE(game.waitForScreen(
        "\"Back to Menu\" turned green under the pointer",
        colourShown(textGreen, {163, 72, 147, 24}, 10, "green text in the button")));
    ASSERT_TRUE(game.buttonDown(1));
    const auto toTitle = game.waitForScreen("the title screen", titleScreen(art));
    ASSERT_TRUE(game.buttonUp(1));
    ASSERT_TRUE(toTitle);
    ASSERT_TRUE(game.waitForOutputLines(1));
    EXPECT_EQ(game.output(), "Mouse: 235\t83\n");

    // Past the guard of the last toggle, so only the title screen can stop this Escape.
    std::this_thread::sleep_for(std::max(
        Millis(0), Millis(600) - std::chrono::duration_cast<Millis>(Clock::now() - toggled)));
    ASSERT_TRUE(game.tapKey("Escape"));
    EXPECT_TRUE(game.keepsShowing("the title screen", titleScreen(art), Millis(300)));
    // A pause taken on the title screen would show only now: Space would not start play.
    EXPECT_TRUE(game.pressUntil("space", "the play field", playField(art)));
}

} // namespace
