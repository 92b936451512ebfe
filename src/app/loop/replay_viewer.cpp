// The replay's pace and jumps: the scheduler hands a watched replay's slots and the viewer's
// requests here, and every tick still runs through the runs' edges, so a jump lands on
// the very state the replay had at that tick.
#include "app/loop/replay_viewer.h"

#include "app/input/devices.h"
#include "app/loop/scheduler.h"
#include "app/loop/start.h"
#include "app/runs/around_tick.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "ui/replay_controls.h"
#include "world/level.h"
#include "world/spikeballs.h"

#include <algorithm>
#include <vector>

// The crates and spike balls as they were when the replay began: the walls and goals never
// move, so these and the fresh start's values make the game the run began on.
static std::vector<Block> blocksAtStart;
static std::vector<SpikeBall> ballsAtStart;
// Slots gone by since the last tick, below real speed.
static int slotsWaited = 0;
// The tick a jump under way shows when it is done, or -1.
static int jumpTarget = -1;

void beginReplay(const GameRun& run) {
    replayJumpWaits = replayJumpWaiting;
    goOnWithJump = goOnWithReplayJump;
    replaySlot = runReplaySlot;
    blocksAtStart = blocks;
    ballsAtStart = spikeBallsNow();
    slotsWaited = 0;
    jumpTarget = -1;
    startPlayback(run, true);
}

// The tick whose picture shows: the last one run.
static int shownTick() {
    return runTick() - 1;
}

// Where the viewer's requests go, each from where the one before went, the first from a
// jump still under way or else the tick shown; at most the run's last tick.
static int requestedTick() {
    int tick = jumpTarget >= 0 ? jumpTarget : shownTick();
    for (const ReplayRequest& request : replayRequests) {
        switch (request.kind) {
        case ReplayRequest::Step:
            tick = tick + 1;
            break;
        case ReplayRequest::Back:
            tick = std::max(0, tick - replayBackTicks);
            break;
        case ReplayRequest::Home:
            tick = 0;
            break;
        case ReplayRequest::ToTick:
            tick = request.tick;
            break;
        }
    }
    return std::min(tick, replayLastTick);
}

bool replayJumpWaiting() {
    return playbackViewed() && (!replayRequests.empty() || jumpTarget >= 0);
}

// The requests taken: the target set, and the game and the run started over when the target
// is not ahead (the picture of a tick that has run can only be had by running it again).
static void takeRequests() {
    const int target = requestedTick();
    replayRequests.clear();
    if (target < 0) {
        return;
    }
    jumpTarget = target;
    if (target <= shownTick()) {
        startOver(blocksAtStart, ballsAtStart);
        restartPlayback();
    }
}

bool goOnWithReplayJump(int budgetMs) {
    if (!replayRequests.empty()) {
        takeRequests();
    }
    if (jumpTarget < 0) {
        return true;
    }
    const std::int32_t began = loopNowMs();
    while (runTick() < jumpTarget && playbackViewed()) {
        if (loopNowMs() - began >= budgetMs) {
            return false;
        }
        runOneTick();
    }
    if (playbackViewed()) {
        runOneTick();
    }
    jumpTarget = -1;
    return true;
}

bool runReplaySlot() {
    // A pause or a new speed shows at once: the picture of the tick shown is drawn again from
    // its frame record, with the mark as it stands now.
    const bool markChanged = replayMarkChanged;
    replayMarkChanged = false;
    if (replayPaused || ++slotsWaited < replaySlotsPerTick[replaySpeed]) {
        return markChanged;
    }
    slotsWaited = 0;
    // Only the picture of the last tick of the slot is drawn (by the main loop after it).
    const int count = replayTicksPerSlot[replaySpeed];
    for (int i = 0; i < count && playbackViewed(); ++i) {
        runOneTick();
    }
    return true;
}
