// The program's entry: read the command line, and unless it asked for a job that needs no
// window, open the window, start fresh, run the loop until the window is closed, exit 0.
#include "app/command_line.h"
#include "app/loop/main_loop.h"
#include "app/loop/start.h"
#include "app/platform/window.h"
#include "app/runs/playback.h"
#include "app/runs/recorder.h"
#include "world/level_file.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    // The command line also finds the game's data, and says so when there is none.
    const int jobDone = runCommandLine(argc, argv, std::cout, std::cerr);
    if (jobDone != playTheGame) {
        return jobDone;
    }
    std::string problem;
    if (!recordPath.empty() && !openRunRecording(recordPath, problem)) {
        std::cerr << "kelvane: " << problem << '\n';
        return 1;
    }
    // The window first: it appears at once, and pictures and font need its context.
    if (!openWindow()) {
        return 1;
    }
    // The level loads while the window answers; a close meanwhile ends the game at once.
    startFresh(PlayerStart);
    if (!waitForLevelLoad()) {
        finishRecording();
        return 0;
    }
    finishFreshStart();
    if (!recordPath.empty()) {
        startRecording(std::filesystem::path(levelPath).filename().string());
    }
    if (replayWanted) {
        startPlayback(replayRun, true);
    }
    runMainLoop();
    finishRecording();
    return 0;
}
