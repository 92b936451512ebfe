// Pausing as a player does it: Escape, its 500 ms guard against a second press, Escape
// again to resume, and another window taking the focus.
#include "scenario.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point then) {
    return static_cast<long>(std::chrono::duration_cast<Millis>(Clock::now() - then).count());
}

class Pause : public GameScenario {};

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

} // namespace
