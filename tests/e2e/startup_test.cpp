// The real game binary on a real (virtual) display: its window, a real key press on the
// title screen, and the close button's request ending the process cleanly.
#include "game_process.h"

#include <gtest/gtest.h>

namespace {

// A point on the title screen's black outline bar, (150, 59) to (1052, 61).
const int outlineX = 600;
const int outlineY = 60;

class GameRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(game.start());
        ASSERT_TRUE(game.findWindow());
        ASSERT_TRUE(game.waitForFirstFrame());
    }

    GameProcess game;
};

TEST_F(GameRun, OpensAWindowTitledKelvaneOf1200By660) {
    const WindowSize size = game.windowSize();
    EXPECT_EQ(size.width, 1200);
    EXPECT_EQ(size.height, 660);
}

TEST_F(GameRun, SpaceOnTitleScreenStartsPlay) {
    ASSERT_TRUE(game.waitForPixel(outlineX, outlineY, isBlack, "the title screen's black outline"));
    // Just inside the outline: the grey panel over the background, so a frame is up.
    EXPECT_FALSE(isBlack(game.pixel(outlineX, outlineY + 10)));

    ASSERT_TRUE(game.focus());
    ASSERT_TRUE(game.keyDown("space"));
    // The game reads the key's state when the event arrives, so hold it until it has.
    const auto outlineGone = game.waitForPixel(
        outlineX, outlineY, [](Pixel p) { return !isBlack(p); }, "anything but the outline");
    ASSERT_TRUE(game.keyUp("space"));
    ASSERT_TRUE(outlineGone);
    // The whole bar went with it, not just one pixel of it.
    for (int x : {152, 400, 800, 1050}) {
        EXPECT_FALSE(isBlack(game.pixel(x, outlineY))) << "at x " << x;
    }
}

TEST_F(GameRun, CloseRequestEndsTheProcessWithCodeZeroWithinASecond) {
    const auto asked = std::chrono::steady_clock::now();
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    const auto took =
        std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_EQ(exitCode, 0);
    EXPECT_LE(took, 1000) << "ms from the close request to the end of the process";
    // Without clicks the game prints nothing.
    EXPECT_EQ(game.output(), "");
}

} // namespace
