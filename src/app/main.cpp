// The program's entry: the command line makes a plan and does the jobs that need no window;
// main plays the rest of the plan: opens the window, starts fresh, runs the loop until the
// window is closed and exits 0 (1 when a recording could not be written, or a level named to
// play turned out unplayable once read); or runs the editor.
#include "app/command_line.h"
#include "app/edit/edit_session.h"
#include "app/loop/main_loop.h"
#include "app/loop/replay_viewer.h"
#include "app/loop/start.h"
#include "app/platform/window.h"
#include "app/platform/x_errors.h"
#include "app/runs/ghost_trace.h"
#include "app/runs/recorder.h"
#include "common/state.h"
#include "resources/image_file.h"
#include "world/level_file.h"

#include <filesystem>
#include <iostream>
#include <mutex>

int main(int argc, char** argv) {
    // The command line also finds the game's data, and says so when there is none.
    Plan plan;
    const int jobDone = runCommandLine(argc, argv, std::cout, std::cerr, plan);
    if (jobDone != playTheGame) {
        return jobDone;
    }
    // The editor runs in the game's loop, in a window of its own.
    if (plan.job == Job::Edit) {
        if (!openEditor()) {
            return 1;
        }
        runMainLoop();
        return closeEditor();
    }
    const bool recording = plan.job == Job::Record;
    std::string problem;
    if (recording && !openRunRecording(plan.runPath, problem)) {
        std::cerr << "kelvane: " << problem << '\n';
        return 1;
    }
    // The window first: it appears at once, and pictures and font need its context.
    if (!openWindow()) {
        finishRecording(); // nothing recorded: the file being written goes
        return 1;
    }
    // From here a lost display or window ends the game with exit 1, the recording kept.
    endGameWhenDisplayGoes();
    // The ghost's run is traced in the open window; a close meanwhile ends the game at once.
    if (ghostTraceWanted() && !traceGhostInWindow()) {
        finishRecording();
        return 0;
    }
    // The level loads while the window answers; a close meanwhile ends the game at once.
    startFresh(PlayerStart);
    if (!waitForLevelLoad()) {
        finishRecording();
        return 0;
    }
    // A level the player named ends the game when only its pixels show it cannot be played:
    // the line on standard error at once, the same in the window until the player has read it.
    const bool named = !plan.levelSet && !plan.levels.empty();
    std::string refusal;
    if (!finishFreshStart(named, refusal)) {
        std::cerr << describeImageProblem(levelPath, refusal) + "\n";
        showRefusalInWindow(refusal);
        finishRecording();
        return 1;
    }
    if (recording) {
        std::lock_guard<std::mutex> hold(recordingMutex);
        startRecording(std::filesystem::path(levelPath).filename().string());
    }
    if (plan.job == Job::Replay) {
        beginReplay(plan.replay);
    }
    runMainLoop();
    finishRecording();
    // A recording that could not be written was said at once; the game ends as failed.
    return recordingFailed ? 1 : 0;
}
