// The runs on each side of a tick, and the one tick between them that every slot runs.
#include "app/runs/around_tick.h"

#include "app/input/door.h"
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
    beforeTick();
    runFrame();
    afterTick();
}
