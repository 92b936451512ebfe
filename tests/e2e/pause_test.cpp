// Pausing as a player does it: Escape, its 500 ms guard against a second press, Escape
// again to resume, and another window taking the focus; a paused picture that stands still
// costs the window no update.
#include "scenario.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point then) {
    return static_cast<long>(std::chrono::duration_cast<Millis>(Clock::now() - then).count());
}

class Pause : public GameScenario {
  protected:
    // Waits until the window has had no update for `quiet`; false if it never has within
    // `timeout`.
    bool stillFor(Millis quiet, Millis timeout) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            if (!game.watchUpdates()) {
                return false;
            }
            std::this_thread::sleep_for(quiet);
            if (game.updatesSeen() == 0) {
                return true;
            }
        }
        return false;
    }
};

// A second press right after the toggle is ignored. Whether that was tested depends on
// how fast this machine sends the keys and takes the screenshots, so a slow run says it
// skipped.
TEST_F(Pause, ASecondEscapeRightAfterTheToggleIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(launch(roomLevel()));
    ASSERT_NO_FATAL_FAILURE(startPlay());

    waitOutFirstEscapeGuard();
    const auto firstPress = Clock::now();
    ASSERT_TRUE(game.keyDown("Escape"));
    ASSERT_TRUE(game.waitForScreen("the pause screen", pauseScreen(art)));

    // The toggle came after the first press began and the game saw the second one while
    // it was held, so the gap between them is at most the time measured here.
    ASSERT_TRUE(game.keyUp("Escape"));
    ASSERT_TRUE(game.tapKey("Escape", Millis(70)));
    const long gapAtMost = msSince(firstPress);
    if (gapAtMost >= 480) {
        GTEST_SKIP() << "the second Escape came up to " << gapAtMost
                     << " ms after the toggle: this machine is too slow to press it within the "
                        "500 ms guard";
    }
    EXPECT_TRUE(game.keepsShowing("the pause screen", pauseScreen(art), Millis(400)))
        << "a second Escape within " << gapAtMost << " ms of the toggle resumed play";
}

TEST_F(Pause, EscapeResumesOnceTheGuardIsOverAndFocusLossPauses) {
    ASSERT_NO_FATAL_FAILURE(launch(roomLevel()));
    ASSERT_NO_FATAL_FAILURE(startPlay());

    ASSERT_NO_FATAL_FAILURE(pauseWithEscape());
    const auto pauseSeen = Clock::now();

    // Later than 500 ms after the toggle Escape resumes.
    std::this_thread::sleep_for(Millis(std::max(0L, 600 - msSince(pauseSeen))));
    ASSERT_TRUE(game.pressUntil("Escape", "the play field again", playField(art)));

    ASSERT_TRUE(game.focusElsewhere());
    EXPECT_TRUE(
        game.waitForScreen("the pause screen after the focus went elsewhere", pauseScreen(art)));
}

// Nothing moves on the pause screen, so the window hears of no new picture until the pointer
// lights "Back to Menu", another window that hid it goes, or play resumes.
TEST_F(Pause, APausedGameDrawsNothingNewUntilItsPictureChanges) {
    ASSERT_NO_FATAL_FAILURE(launch(roomLevel()));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    ASSERT_TRUE(game.movePointer(600, 620));
    ASSERT_NO_FATAL_FAILURE(pauseWithEscape());
    const auto pauseSeen = Clock::now();
    // A slow game may still be showing the last pictures before the pause; once the window
    // has been still for a while, it stays so.
    ASSERT_TRUE(stillFor(Millis(500), Millis(5000 * timeScale)))
        << "the paused game's window never stopped changing";

    ASSERT_TRUE(game.watchUpdates());
    std::this_thread::sleep_for(Millis(1500));
    EXPECT_EQ(game.updatesSeen(), 0) << "the unchanged pause screen was displayed again";

    ASSERT_TRUE(game.movePointer(235, 83));
    ASSERT_TRUE(game.waitForScreen(
        "\"Back to Menu\" turned green under the pointer",
        colourShown(textGreen, {163, 72, 147, 24}, 10, "green text in the button")));
    EXPECT_GT(game.updatesSeen(), 0);

    ASSERT_TRUE(game.watchUpdates());
    std::this_thread::sleep_for(Millis(1000));
    EXPECT_EQ(game.updatesSeen(), 0) << "the lit button's picture was displayed again";

    // The X server keeps nothing of what the other window hid: only the game can draw it.
    ASSERT_TRUE(game.coverAndUncover());
    EXPECT_TRUE(game.waitForScreen("the pause screen once uncovered", pauseScreen(art)));
    EXPECT_GT(game.updatesSeen(), 0);

    ASSERT_TRUE(game.watchUpdates());
    std::this_thread::sleep_for(Millis(std::max(0L, 600 - msSince(pauseSeen))));
    ASSERT_TRUE(game.pressUntil("Escape", "the play field again", playField(art)));
    EXPECT_GT(game.updatesSeen(), 0);
}

} // namespace
