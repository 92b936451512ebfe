// The fixed tick and the focus check of the main loop: when ticks fall due, how bursts,
// long lags and slow machines are handled, and what losing the window's focus changes.
#include "app/loop/main_loop.h"
#include "app/loop/scheduler.h"
#include "app/runs/progress.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A fresh title screen, no window.
void freshTitleScreen() {
    resetWithoutWindow();
}


struct PassCase {
    const char* name;
    std::int32_t stamp; // lastTickMs before the pass
    std::int32_t now;   // the clock during the pass
    bool displays;
    int ticks;
    std::int32_t stampAfter;
};

class SchedulerPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(SchedulerPass, RunsTheDueTicks) {
    const PassCase& c = GetParam();
    freshTitleScreen();
    lastTickMs = c.stamp;
    fakeNowMs = c.now;

    EXPECT_EQ(runDueTicks(), c.displays);
    EXPECT_EQ(ticksRun, c.ticks);
    EXPECT_EQ(lastTickMs, c.stampAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchedulerPass,
    ::testing::Values(PassCase{"NotDue32MsAfterStamp", 1000, 1032, false, 0, 1000},
                      PassCase{"Due33MsAfterStamp", 1000, 1033, true, 1, 1034},
                      PassCase{"SecondSlotNotYetDue", 1000, 1066, true, 1, 1034},
                      PassCase{"BacklogRunsAsOneBurst", 1000, 1101, true, 3, 1102},
                      PassCase{"EightDueTicksAllRun", 1000, 1271, true, 8, 1272},
                      PassCase{"NinthDueTickDropsTheRest", 1000, 1305, true, 8, 1305},
                      PassCase{"LongBacklogCappedNotDropped", 1000, 4000, true, 8, 4000},
                      PassCase{"LagOver3000MsIsDropped", 1000, 4001, true, 0, 4001},
                      PassCase{"FirstPassAfterSlowStartUp", 0, 200, true, 5, 170},
                      PassCase{"FirstPassAfterVerySlowStartUp", 0, 3500, true, 0, 3500}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST(Scheduler, PassesEveryMillisecondTickOncePerSlot33MsIntoIt) {
    freshTitleScreen();
    std::vector<std::int32_t> tickTimes;
    int displays = 0;
    for (fakeNowMs = 0; fakeNowMs <= 3400; ++fakeNowMs) {
        const int before = ticksRun;
        displays += runDueTicks() ? 1 : 0;
        ASSERT_LE(ticksRun - before, 1) << "burst at " << fakeNowMs << " ms";
        if (ticksRun != before) {
            tickTimes.push_back(fakeNowMs);
        }
    }
    ASSERT_EQ(tickTimes.size(), 100u);
    for (std::size_t i = 0; i < tickTimes.size(); ++i) {
        EXPECT_EQ(tickTimes[i], static_cast<std::int32_t>(34 * i + 33)) << "tick " << i;
    }
    EXPECT_EQ(displays, 100);
}

TEST(Scheduler, AfterADroppedLagTheTickResumesAtNormalSpeed) {
    freshTitleScreen();
    lastTickMs = 1000;
    fakeNowMs = 5000; // the window was dragged for four seconds
    EXPECT_TRUE(runDueTicks());
    EXPECT_EQ(ticksRun, 0);
    for (fakeNowMs = 5001; fakeNowMs <= 5000 + 34 * 10; ++fakeNowMs) {
        runDueTicks();
    }
    EXPECT_EQ(ticksRun, 10);
}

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
