// The runs on each side of a tick, and the one tick between them that every slot runs,
// with the game's actions served just before it.
#include "app/runs/around_tick.h"

#include "app/input/door.h"
#include "app/loop/served_actions.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "app/runs/recorder.h"
#include "common/state.h"
#include "ui/frame.h"

#include <mutex>

void beforeTick() {
    if (runMode == RecordingRun) {
        recordPointer();
    } else if (runMode == PlayingRun) {
        playTickItems();
    }
}

void afterTick() {
    {
        std::lock_guard<std::mutex> hold(recordingMutex);
        if (runMode != NoRun) {
            countRunTick();
        }
        if (runMode == RecordingRun) {
            recordTickLine();
        }
    }
    ++ticksRun;
    if (runMode == PlayingRun) {
        finishPlayedTick();
    }
}

void runOneTick() {
    // What was asked since the last tick is served before a played run's items go in, as
    // they came after it; what those items ask is served before the tick, as a live key's is.
    serveGameActions();
    beforeTick();
    serveGameActions();
    runFrame();
    afterTick();
}
