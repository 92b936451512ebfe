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
#include "common/render.h"
#include "common/state.h"
#include "player/player.h"
#include "resources/textures.h"
#include "ui/demo.h"
#include "ui/notice.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_file.h"
#include "world/play.h"
#include "world/play_state.h"

// The screens', the input's and the bot's start-up values.
static void resetScreens() {
    onTitleScreen = true;
    paused = false;
    quitRequested = false;
    moveLeftHeld = moveRightHeld = jumpHeld = fallFastHeld = actionRequested = false;
    lastPauseToggleMs = 0;
    resetScheduler();
    resetDemo();
    inputTape.clear();
    ticksRun = 0;
    leftPressLatched = false;
    mouseState.leftDown = mouseState.rightDown = mouseState.buttonLatched = false;
    mouseState.outside = false;
    mouseState.x = 0;
    mouseState.y = 0;
    player = Player{};
    spriteTints.clear();
    clearNotices();
}

// The world's play state before the first tick.
static void resetPlayState() {
    levelWon = false;
    damageCountdown = 0;
    scrollReturned = false;
    scrollReturnSpeed = 0;
    cullOffscreen = true;
    startPlayClock();
}

// The world's values before a level is read: a level without a start keeps these.
static void resetWorld() {
    scrollX = startScrollX = levelWidth = playerStartX = playerStartY = 0;
    resetPlayState();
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
        drawer = drawIntoWindow;
    } else {
        drawer = drawNothing;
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
    resetPlayState();
    // The walls and goals never move in play; the crates and balls go back as they were.
    scrollX = startScrollX;
    blocks = blocksAtStart;
    spikeBalls = ballsAtStart;
    indexBlocks();
    resetPlayer();
}

void finishFreshStart() {
    LevelRead read = takeLevelLoad();
    useLevelRead(read, false);
    holdUnreadSetLevel();
    resetPlayer();
    startMouseThread();
}
