// The scheduler on a machine whose ticks are slow: a pass hands back to the window's
// events after about 100 ms of ticks, and the burst goes on in the next passes without
// losing the rule that drops a backlog of more than eight ticks.
#include "app/input/devices.h"
#include "app/loop/scheduler.h"
#include "common/state.h"
#include "support/harness.h"

#include <gtest/gtest.h>

namespace {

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
