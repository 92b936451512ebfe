// The program's entry: read the command line, and unless it asked for a job that needs no
// window, open the window, start fresh, run the loop until the window is closed, exit 0
// (1 when a recording could not be written); or run the editor.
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
#include "ui/edit/editor.h"
#include "world/level_file.h"

#include <filesystem>
#include <iostream>
#include <mutex>

int main(int argc, char** argv) {
    // The command line also finds the game's data, and says so when there is none.
    const int jobDone = runCommandLine(argc, argv, std::cout, std::cerr);
    if (jobDone != playTheGame) {
        return jobDone;
    }
    // The editor runs in the game's loop, in a window of its own.
    if (editorOpen) {
        if (!openEditor()) {
            return 1;
        }
        runMainLoop();
        return closeEditor();
    }
    std::string problem;
    if (!recordPath.empty() && !openRunRecording(recordPath, problem)) {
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
    finishFreshStart();
    if (!recordPath.empty()) {
        std::lock_guard<std::mutex> hold(recordingMutex);
        startRecording(std::filesystem::path(levelPath).filename().string());
    }
    if (replayWanted) {
        beginReplay(replayRun);
    }
    runMainLoop();
    finishRecording();
    // A recording that could not be written was said at once; the game ends as failed.
    return recordingFailed ? 1 : 0;
}
