// Tracing the ghost: the same fresh start and headless play as --verify, on the level the
// player is about to play, so a ghost never drifts from its run.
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

#include <ostream>

bool traceGhost(const std::string& runPath, const std::string& path, std::ostream& err,
                int& status) {
    GameRun run;
    std::string error;
    if (!readRunFile(runPath, run, error)) {
        err << "kelvane: " << error << "\n";
        status = 2;
        return false;
    }
    levelPath = path;
    startFresh(ScriptedStart);
    if (run.checksumWritten && run.checksum != levelChecksum) {
        err << "kelvane: note: " << levelChangedText(run, path)
            << "; the ghost may not go as it did\n";
    }
    // Played to its end, or to the goal: past it the ghost stands where it reached it. The
    // run's own goal is not the player's: --timer says nothing of it.
    const bool timerWasShown = timerShown;
    timerShown = false;
    ghostPoses.clear();
    int counted = 0;
    bool carriedBefore = false;
    const int limit = run.endWritten ? run.end.ticks : lastRunTick(run) + 1;
    playRun(
        run, limit, [] { return levelWon.load(); },
        [&counted, &carriedBefore](int) {
            if (!onTitleScreen && playTicks != counted) {
                keepGhostPose(playTicks, carriedBefore);
            }
            counted = onTitleScreen ? 0 : playTicks;
            carriedBefore = player.carrying;
        });
    timerShown = timerWasShown;
    return true;
}
