// The fixed tick: the loop's clock decides when runFrame runs, the runs see each tick's
// edges, and a slow machine runs the game slower rather than freezing it.
#include "app/loop/scheduler.h"

#include "app/input/devices.h"
#include "app/runs/around_tick.h"
#include "common/state.h"
#include "ui/frame.h"

#include <algorithm>
#include <chrono>
#include <thread>

std::int32_t lastTickMs = 0;

// Ticks run since the scheduler last caught up: a burst may span several passes.
static int burstTicks = 0;

void resetScheduler() {
    lastTickMs = 0;
    burstTicks = 0;
}

bool runDueTicks() {
    if (loopNowMs() - lastTickMs < tickDueMs) {
        burstTicks = 0;
        return false;
    }
    if (loopNowMs() - lastTickMs > backlogDropMs) {
        lastTickMs = loopNowMs();
        burstTicks = 0;
    }
    const std::int32_t passStart = loopNowMs();
    while (loopNowMs() - lastTickMs >= tickDueMs) {
        if (burstTicks == maxTicksPerPass) {
            lastTickMs = loopNowMs();
            burstTicks = 0;
            break;
        }
        // Slow ticks must not keep the window's events waiting (a close must answer):
        // the rest of the burst runs after the next pass has read them.
        if (loopNowMs() - passStart >= burstPassMs) {
            return true;
        }
        lastTickMs += tickSlotMs;
        beforeTick();
        runFrame();
        afterTick();
        ++burstTicks;
    }
    burstTicks = 0;
    return true;
}

void restBetweenPasses() {
    const std::int32_t untilDue = lastTickMs + tickDueMs - loopNowMs();
    if (untilDue > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(restMs, untilDue)));
    }
}
