// A replay watched with real keys and a real click: Space pauses it without taking over, and
// the window's button events on the time bar take it to the tick clicked, where it stays.
#include "game_process.h"

#include <gtest/gtest.h>

namespace {

// The time bar's row, and where a click at x 1100 fills it to (a little past 1100 of 1200
// pixels, as the clicked tick owns its share of the bar).
constexpr int barY = 657;

bool bright(sf::Color c) {
    return c.r > 180 && c.g > 180 && c.b > 180;
}
bool dark(sf::Color c) {
    return c.r < 120 && c.g < 120 && c.b < 120;
}

// The bar filled up to about `x` and no further.
ScreenTest barFilledTo(int x) {
    return [x](const sf::Image& shot, std::string& seen) {
        if (shot.getSize().x < 1200 || shot.getSize().y < 660) {
            seen = "a window of another size";
            return false;
        }
        const sf::Color before = shot.getPixel(x - 20, barY);
        const sf::Color after = shot.getPixel(x + 20, barY);
        seen = "the bar at " + std::to_string(x - 20) + ": " + std::to_string(before.r) + ", at " +
               std::to_string(x + 20) + ": " + std::to_string(after.r);
        return bright(before) && dark(after);
    };
}

TEST(ReplayControls, SpacePausesAndAClickOnTheTimeBarJumpsThere) {
    GameProcess replay;
    ASSERT_TRUE(replay.start({}, nullptr, {"--replay", "level editor/winning run.txt"}));
    ASSERT_TRUE(replay.findWindow());
    ASSERT_TRUE(replay.waitForFirstFrame());
    ASSERT_TRUE(replay.focus());
    ASSERT_TRUE(replay.tapKey("space"));
    ASSERT_TRUE(replay.movePointer(1100, barY));
    ASSERT_TRUE(replay.buttonDown(1));
    ASSERT_TRUE(replay.buttonUp(1));
    EXPECT_TRUE(replay.waitForScreen("the time bar filled to the click", barFilledTo(1100)));
    // Paused: it neither plays on to its end nor hands the game over.
    EXPECT_TRUE(replay.keepsShowing("the replay held at the tick clicked", barFilledTo(1100),
                                    Millis(1500)));
    replay.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(replay.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 0) << replay.errors();
}

} // namespace
