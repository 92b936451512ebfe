// Start-up as a player sees it: the window, the title screen over the running demo, and
// the close button ending the process cleanly. The sanitizer build runs only these.
#include "scenario.h"

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

class StartUp : public GameScenario {};

TEST_F(StartUp, ShowsTheTitleScreenOverTheRunningDemo) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const WindowSize size = game.windowSize();
    EXPECT_EQ(size.width, 1200);
    EXPECT_EQ(size.height, 660);

    ASSERT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));
    // The panel covers the demo with grey, so black and the text green there are text.
    EXPECT_TRUE(
        game.waitForScreen("the \"Instructions\" heading",
                           colourShown(sf::Color::Black, {480, 202, 240, 36}, 20, "black text")));
    EXPECT_TRUE(game.waitForScreen("the green \"Press Space to Begin\"",
                                   colourShown(textGreen, {420, 502, 360, 28}, 20, "green text")));

    const sf::Image before = game.capture();
    EXPECT_TRUE(game.waitForScreen(
        "the demo moving",
        [&before](const sf::Image& shot, std::string& seen) {
            int changed = 0;
            for (unsigned y = 570; y < 630; ++y) {
                for (unsigned x = 0; x < 1200; ++x) {
                    changed += shot.getPixel(x, y) != before.getPixel(x, y);
                }
            }
            seen = std::to_string(changed) + " pixels of the demo strip changed";
            return changed > 0;
        },
        Millis(3000)));
}

TEST_F(StartUp, CloseRequestEndsTheProcessWithCodeZeroWithinASecond) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));

    const auto asked = Clock::now();
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    const auto took = std::chrono::duration_cast<Millis>(Clock::now() - asked).count();
    EXPECT_EQ(exitCode, 0);
    EXPECT_LE(took, 1000 * timeScale) << "ms from the close request to the end of the process";
    // Without clicks the game prints nothing.
    EXPECT_EQ(game.output(), "");
}

} // namespace
