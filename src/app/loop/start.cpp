// The one fresh start, and the state it leaves: everything a tick reads has its start-up
// value, whichever program asked.
#include "app/loop/start.h"

#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/input/gamepad.h"
#include "app/input/key_rules.h"
#include "app/input/mouse.h"
#include "app/input/mouse_thread.h"
#include "app/input/script.h"
#include "app/loop/scheduler.h"
#include "app/platform/level_loader.h"
#include "app/platform/level_switch.h"
#include "app/platform/window.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "common/input.h"
#include "common/state.h"
#include "game/actions.h"
#include "game/notices.h"
#include "player/player.h"
#include "resources/textures.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_file.h"
#include "world/play.h"
#include "world/play_events.h"
#include "world/play_state.h"
#include "world/spikeballs.h"

// The play state as a new game has it (the title screen, the demo at its start, no level's
// crates or balls yet), and everything around it that a tick reads: the input's and the
// pointer's start-up values, the scheduler, the notices, the events, the play clock.
static void resetScreens() {
    playState = PlayState{};
    quitRequested = false;
    lastPauseToggleMs = 0;
    resetScheduler();
    inputTape.clear();
    forgetGameActions();
    ticksRun = 0;
    leftPressLatched = false;
    mouseState.leftDown = mouseState.rightDown = mouseState.buttonLatched = false;
    mouseState.outside = false;
    mouseState.x = 0;
    mouseState.y = 0;
    spriteTints.clear();
    // Whatever the window shows is the game before this start.
    windowPictureLost = true;
    clearNotices();
    clearEvents();
    cullOffscreen = true;
    startPlayClock();
}

// The level's values before a level is read: a level without a start keeps these.
static void resetWorld() {
    startScrollX = levelWidth = playerStartX = playerStartY = 0;
}

// The window whose pictures and font are in place: a later fresh start in the same window
// (the tests', the bench's next level) keeps them.
static const sf::RenderWindow* dressedWindow = nullptr;

// Pictures and glyphs need the window's OpenGL context.
static void registerPictures() {
    if (dressedWindow == window.get()) {
        return;
    }
    dressedWindow = window.get();
    loadWorldTextures();
    loadPlayerTextures();
    loadTexture("title", assetPath("title.png"));
    uiFont.loadFromFile(assetPath("arial.ttf"));
    setWindowIcon(assetPath("block.png"));
}

void startFresh(StartKind kind, const sf::Image* blueprint) {
    // A level an earlier start or a reload was reading is of no use now.
    stopLevelLoad();
    if (kind != ScriptedStart) {
        useRealDevices();
        choosePad();
    } else {
        useScriptedInput();
    }
    ruleClock = readRuleClock;
    runMode = NoRun;
    resetScreens();
    resetWorld();
    if (window != nullptr) {
        registerPictures();
    }
    if (blueprint != nullptr) {
        scanBlueprint(*blueprint);
    } else if (kind == PlayerStart) {
        // A large level takes seconds to read: the window answers meanwhile (main loop).
        beginLevelLoad(levelPath);
        return;
    } else {
        loadLevel();
        holdUnreadSetLevel();
    }
    resetPlayer();
    if (kind == PlayerStart) {
        startMouseThread();
    }
}

void startOver(const std::vector<Block>& blocksAtStart,
               const std::vector<SpikeBall>& ballsAtStart) {
    // The run plays on throughout: the mouse thread never sees the game between runs.
    resetScreens();
    // The walls and goals never move in play; the crates and balls go back as they were.
    scrollX = startScrollX;
    blocks = blocksAtStart;
    putSpikeBalls(ballsAtStart);
    indexBlocks();
    resetPlayer();
}

// The level check's words for a level too large to play say what play does with it; a named
// one ends the game instead, so that part is left out.
static std::string refusalOf(const LevelRead& read) {
    std::string problem = unplayableProblem(read);
    const std::string leftEmpty = ", the level is left empty";
    if (read.readable && problem.size() > leftEmpty.size() &&
        problem.compare(problem.size() - leftEmpty.size(), leftEmpty.size(), leftEmpty) == 0) {
        problem.erase(problem.size() - leftEmpty.size());
    }
    return problem;
}

bool finishFreshStart(bool refuseUnplayable, std::string& refusal) {
    LevelRead read = takeLevelLoad();
    refusal = refuseUnplayable ? refusalOf(read) : "";
    if (!refusal.empty()) {
        return false;
    }
    useLevelRead(read, false);
    holdUnreadSetLevel();
    resetPlayer();
    startMouseThread();
    return true;
}
