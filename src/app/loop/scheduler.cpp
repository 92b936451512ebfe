// The fixed tick: the loop's clock decides when runFrame runs, the runs see each tick's
// edges, and a slow machine runs the game slower rather than freezing it.
#include "app/loop/scheduler.h"

#include "app/input/devices.h"
#include "app/runs/around_tick.h"
#include "app/runs/playback.h"
#include "common/state.h"

#include <algorithm>
#include <chrono>
#include <thread>

std::int32_t lastTickMs = 0;
bool (*replayJumpWaits)() = nullptr;
bool (*goOnWithJump)(int budgetMs) = nullptr;
bool (*replaySlot)() = nullptr;

// Ticks run since the scheduler last caught up: a burst may span several passes.
static int burstTicks = 0;

void resetScheduler() {
    lastTickMs = 0;
    burstTicks = 0;
}

bool runDueTicks() {
    // A watched replay's jump goes first, at once; a long one goes on over several passes so
    // the window's events (a close) are read between them, and the next tick comes a slot on.
    if (replayJumpWaits != nullptr && replayJumpWaits()) {
        if (!goOnWithJump(burstPassMs)) {
            return false;
        }
        lastTickMs = loopNowMs();
        burstTicks = 0;
        return true;
    }
    if (loopNowMs() - lastTickMs < tickDueMs) {
        burstTicks = 0;
        return false;
    }
    if (loopNowMs() - lastTickMs > backlogDropMs) {
        lastTickMs = loopNowMs();
        burstTicks = 0;
    }
    // A paced replay shows the window only after a tick drawn into it.
    const bool paced = playbackViewed();
    bool drawn = false;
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
            return drawn || !paced;
        }
        lastTickMs += tickSlotMs;
        if (playbackViewed() && replaySlot != nullptr) {
            drawn = replaySlot() || drawn;
        } else {
            runOneTick();
            drawn = true;
        }
        ++burstTicks;
    }
    burstTicks = 0;
    return drawn || !paced;
}

void restBetweenPasses() {
    const std::int32_t untilDue = lastTickMs + tickDueMs - loopNowMs();
    if (untilDue > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(restMs, untilDue)));
    }
}

void restUntilNextTick() {
    const std::int32_t untilDue = lastTickMs + tickDueMs - loopNowMs();
    if (untilDue > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(untilDue));
    }
}
