// The set's next level read on the loader's thread: a large level takes seconds to read and
// the window answers meanwhile. Play begins on the tick after the read is put in place, so
// the move is the same in the window and in a scripted test that waits for it.
#include "app/platform/level_switch.h"

#include "app/platform/level_loader.h"
#include "common/state.h"
#include "player/player.h"
#include "resources/image_file.h"
#include "world/level_file.h"
#include "world/level_set.h"
#include "world/play.h"
#include "world/play_state.h"

#include <iostream>

void openSetLevel(int index) {
    if (index < 0 || index >= static_cast<int>(setLevelPaths.size())) {
        return;
    }
    beginLevelLoad(setLevelPaths[index]);
    setLoadingIndex = index;
}

bool setLevelMoving() {
    // A fresh start or a close stops the loader: the move is then dropped with it.
    return setLoadingIndex >= 0 && levelLoadUnderway();
}

void serveSetLevelMove() {
    if (!setLevelMoving()) {
        setLoadingIndex = -1;
        return;
    }
    if (!levelLoadFinished()) {
        return;
    }
    const int index = setLoadingIndex;
    setLoadingIndex = -1;
    LevelRead read = takeLevelLoad();
    const std::string problem = unplayableProblem(read);
    if (!problem.empty()) {
        std::cerr << describeImageProblem(setLevelPaths[index], problem) << "\n";
        setUnreadIndex = index;
        setUnreadProblem = problem;
        return;
    }
    setUnreadIndex = -1;
    setUnreadProblem.clear();
    setLevelIndex = setTitleIndex = index;
    levelPath = setLevelPaths[index];
    damageCountdown = 0;
    levelWon = false;
    scrollReturned = false;
    useLevelRead(read, false);
    onTitleScreen = false;
    resetLevel();
    resetPlayer();
    startPlayClock();
}

void holdUnreadSetLevel() {
    if (playingLevelSet() && !levelReadProblem.empty()) {
        setUnreadIndex = setLevelIndex;
        setUnreadProblem = levelReadProblem;
    }
}
