// The main loop's look at the window's focus: what losing it changes in play and on the title
// screen, and that play stays paused until Escape resumes it.
#include "app/input/devices.h"
#include "app/loop/main_loop.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

namespace {

// The state around a focus check, and what the check leaves.
struct FocusCase {
    const char* name;
    bool titleScreen;
    bool focused;
    bool pausedBefore;
    bool pausedAfter;
    bool moveFlagsKept;
};

class FocusCheck : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusCheck, PausesPlayAndDropsOnlyTheMoveFlags) {
    const FocusCase& c = GetParam();
    resetHarness();
    onTitleScreen = c.titleScreen;
    paused = c.pausedBefore;
    fakeFocus = c.focused;
    moveLeftHeld = moveRightHeld = jumpHeld = fallFastHeld = actionRequested = true;

    checkFocus();

    EXPECT_EQ(paused, c.pausedAfter);
    EXPECT_EQ(onTitleScreen, c.titleScreen);
    EXPECT_EQ(moveLeftHeld, c.moveFlagsKept);
    EXPECT_EQ(moveRightHeld, c.moveFlagsKept);
    // Latched requests wait for their consumers whatever the focus does.
    EXPECT_TRUE(jumpHeld);
    EXPECT_TRUE(fallFastHeld);
    EXPECT_TRUE(actionRequested);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusCheck,
    ::testing::Values(FocusCase{"LostInPlayPauses", false, false, false, true, false},
                      FocusCase{"LostOnTitleScreenDoesNotPause", true, false, false, false, false},
                      FocusCase{"RegainedDoesNotResume", false, true, true, true, true},
                      FocusCase{"FocusedPlayUntouched", false, true, false, false, true}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST(FocusCheck, LossMidRunStopsTheBotUntilEscapeResumes) {
    resetHarness();
    // Row 20 holds the start, row 21 the floor under it.
    loadLevelFromRows({"", "", "", "", "", "", "", "", "", "",  "",
                       "", "", "", "", "", "", "", "", "", "S", "##########################"});
    startPlay();
    ticks(3);
    pressKey(sf::Keyboard::D);
    ticks(3);
    ASSERT_TRUE(moveRightHeld);
    const double runningX = player.x;
    ASSERT_GT(runningX, playerStartX);

    fakeFocus = false;
    checkFocus();
    ticks(5);
    EXPECT_TRUE(paused);
    EXPECT_DOUBLE_EQ(player.x, runningX);

    fakeFocus = true;
    checkFocus();
    ticks(5);
    EXPECT_TRUE(paused);
    EXPECT_DOUBLE_EQ(player.x, runningX);

    // Escape resumes; D is still down but only the next key event re-applies it.
    fakeNowMs += 1000;
    pressKey(sf::Keyboard::Escape);
    releaseKey(sf::Keyboard::Escape);
    EXPECT_FALSE(paused);
    EXPECT_FALSE(moveRightHeld);
    pressKey(sf::Keyboard::D);
    EXPECT_TRUE(moveRightHeld);
}

} // namespace
