// The fixed tick: when ticks fall due, how bursts and long lags are handled, and how a slow
// machine's passes hand back to the window's events.
#include "app/loop/scheduler.h"
#include "app/runs/progress.h"
#include "common/state.h"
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

// The scheduler on a machine whose ticks are slow: a pass hands back to the window's events
// after about 100 ms of ticks, and the burst goes on in the next passes without losing the
// rule that drops a backlog of more than eight ticks.
TEST(SlowTicks, APassHandsBackToTheEventsAndTheBurstGoesOnInTheNext) {
    playOn({{10, 7, "S"}, {11, 0, std::string(40, '#')}});
    lastTickMs = 0;
    fakeNowMs = 1000; // a backlog of about 29 slots, short of the 3 s drop
    // Each reading of the clock comes 30 ms after the last: ticks that take their time.
    fakeClockStepMs = 30;

    const std::int32_t passStart = fakeNowMs;
    EXPECT_TRUE(runDueTicks());
    const int firstPassTicks = lastTickMs / tickSlotMs;
    EXPECT_GE(firstPassTicks, 1);
    EXPECT_LT(firstPassTicks, maxTicksPerPass) << "the pass ran on past its time";
    EXPECT_LE(fakeNowMs - passStart, burstPassMs + 3 * 30 * 2);
    EXPECT_GE(fakeNowMs - lastTickMs, tickDueMs) << "the backlog was dropped, not kept";

    // The next passes go on with the same burst; after eight ticks in all the rest of the
    // backlog is dropped, as when one pass runs them.
    int passes = 1;
    while (fakeNowMs - lastTickMs >= tickDueMs && passes < 20) {
        const std::int32_t before = lastTickMs;
        runDueTicks();
        ++passes;
        if (lastTickMs - before > tickSlotMs * maxTicksPerPass) {
            break; // the drop moved the stamp to now
        }
    }
    EXPECT_GT(passes, 2);
    EXPECT_LT(fakeNowMs - lastTickMs, tickDueMs + 30 * 4);
}

} // namespace
