// Tracing the ghost: the same fresh start and headless play as --verify, on the level the
// player is about to play, so a ghost never drifts from its run. The play state is the
// game's globals, so the trace runs on the main thread, a slice at a time.
#include "app/runs/ghost_trace.h"

#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "app/run_level.h"
#include "app/runs/playback.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "player/player.h"
#include "ui/ghost.h"
#include "ui/notice.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/play_state.h"

#include <algorithm>
#include <chrono>
#include <ostream>

namespace {

GameRun ghostRun;
bool runRead = false;
bool tracing = false;
// The ticks the trace plays at most, and has played.
int limit = 0;
int played = 0;
// The play clock after the last tick kept, and whether the body drawn then carried a crate.
int counted = 0;
bool carriedBefore = false;
// --timer as the player asked for it: the run's own goal is not the player's to be timed.
bool timerWasShown = false;

void endTrace() {
    stopPlayback();
    timerShown = timerWasShown;
    tracing = false;
    runRead = false;
    ghostRun = GameRun();
}

} // namespace

bool readGhostRun(const std::string& runPath, std::ostream& err, int& status) {
    std::string error;
    if (!readRunFile(runPath, ghostRun, error)) {
        err << "kelvane: " << error << "\n";
        status = 2;
        return false;
    }
    runRead = true;
    return true;
}

bool ghostTraceWanted() {
    return runRead;
}

void beginGhostTrace(const std::string& path, std::ostream& err) {
    levelPath = path;
    // The trace's ticks draw nothing, whether a window is open or not.
    startFresh(ScriptedStart);
    if (ghostRun.checksumWritten && ghostRun.checksum != levelChecksum) {
        err << "kelvane: note: " << levelChangedText(ghostRun, path)
            << "; the ghost may not go as it did\n";
    }
    // Played to its end, or to the goal: past it the ghost stands where it reached it.
    timerWasShown = timerShown;
    timerShown = false;
    ghostPoses.clear();
    counted = 0;
    carriedBefore = false;
    played = 0;
    limit = ghostRun.endWritten ? ghostRun.end.ticks : lastRunTick(ghostRun) + 1;
    tracing = true;
    startPlayback(ghostRun, false);
}

bool traceGhostSlice(int budgetMs) {
    if (!tracing) {
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    do {
        if (played >= limit) {
            endTrace();
            return true;
        }
        tick();
        if (!onTitleScreen && playTicks != counted) {
            keepGhostPose(playTicks, carriedBefore);
        }
        counted = onTitleScreen ? 0 : playTicks;
        carriedBefore = player.carrying;
        ++played;
        if (levelWon) {
            endTrace();
            return true;
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

int ghostTracePercent() {
    if (!tracing || limit <= 0) {
        return runRead ? 0 : 100;
    }
    return static_cast<int>(std::min<long long>(100, 100LL * played / limit));
}

void stopGhostTrace() {
    if (tracing) {
        endTrace();
    }
    runRead = false;
    ghostPoses.clear();
}

bool traceGhost(const std::string& runPath, const std::string& path, std::ostream& err,
                int& status) {
    if (!readGhostRun(runPath, err, status)) {
        return false;
    }
    beginGhostTrace(path, err);
    while (!traceGhostSlice(1000)) {
    }
    return true;
}
