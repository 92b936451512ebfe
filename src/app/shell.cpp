// The application shell: global objects, flags, start-up and the main loop.
// The loop turns window events into flags and runs one runFrame per 34 ms slot.
#include "app/shell.h"

#include "app/gamepad.h"
#include "app/mouse.h"
#include "app/reload.h"
#include "app/runs.h"
#include "app/window.h"
#include "common/input.h"
#include "common/state.h"
#include "player/player.h"
#include "resources/textures.h"
#include "ui/demo.h"
#include "ui/frame.h"
#include "world/level.h"
#include "world/play.h"

#include <algorithm>
#include <chrono>
#include <thread>

std::int32_t lastTickMs = 0;
std::int32_t lastPauseToggleMs = 0;
const std::vector<sf::Keyboard::Key> ruleKeys = {
    sf::Keyboard::A,     sf::Keyboard::D,     sf::Keyboard::W,     sf::Keyboard::S,
    sf::Keyboard::Space, sf::Keyboard::Left,  sf::Keyboard::Right, sf::Keyboard::Up,
    sf::Keyboard::Down,  sf::Keyboard::Escape};

// The rule keys down right now, on the keyboard or the pad, read once for all the rules.
static std::vector<sf::Keyboard::Key> ruleKeysDown() {
    std::vector<sf::Keyboard::Key> down;
    for (sf::Keyboard::Key key : ruleKeys) {
        if (keyDown(key) || padKeyDown(key)) {
            down.push_back(key);
        }
    }
    return down;
}

static bool among(const std::vector<sf::Keyboard::Key>& keys, sf::Keyboard::Key key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void startUp() {
    // Pictures need the window's context; the level itself needs none.
    loadWorldTextures();
    loadLevel();
    loadPlayerTextures();
    loadTexture("title", assetPath("title.png"));

    onTitleScreen = true;
    paused = false;
    resetDemo();
    choosePad();

    setWindowIcon(assetPath("block.png"));
    uiFont.loadFromFile(assetPath("arial.ttf"));
    startMouseThread();
}

void handleKeyPressed(sf::Keyboard::Key pressed) {
    // A key tapped faster than a frame is already up when its event is handled, so the
    // event's own key counts as down besides what the keyboard says now.
    const std::vector<sf::Keyboard::Key> held = ruleKeysDown();
    noteKeyRules(RunItem::Press, pressed, held);
    const auto down = [pressed, &held](sf::Keyboard::Key key) {
        return key == pressed || among(held, key);
    };

    // Movement keys only count in play; Space on the title screen starts play.
    if (!paused) {
        if (down(sf::Keyboard::A) || down(sf::Keyboard::Left)) {
            moveLeftHeld = true;
        }
        if (down(sf::Keyboard::D) || down(sf::Keyboard::Right)) {
            moveRightHeld = true;
        }
        if (down(sf::Keyboard::W) || down(sf::Keyboard::Up)) {
            jumpHeld = true;
        }
        if (down(sf::Keyboard::S) || down(sf::Keyboard::Down)) {
            fallFastHeld = true;
        }
        if (down(sf::Keyboard::Space)) {
            if (onTitleScreen) {
                onTitleScreen = false;
                resetLevel();
                resetPlayer();
            } else {
                actionRequested = true;
            }
        }
    }

    // Escape toggles the pause, guarded so one press (or a held key) cannot flicker it.
    if (down(sf::Keyboard::Escape) && !onTitleScreen &&
        nowMs() - lastPauseToggleMs > pauseGuardMs) {
        paused = !paused;
        lastPauseToggleMs = nowMs();
    }
}

void handleKeyReleased(sf::Keyboard::Key released) {
    // A pad's held direction counts as its key held.
    const std::vector<sf::Keyboard::Key> held = ruleKeysDown();
    noteKeyRules(RunItem::Release, released, held);
    const auto down = [&held](sf::Keyboard::Key key) { return among(held, key); };
    if (!down(sf::Keyboard::A) && !down(sf::Keyboard::Left)) {
        moveLeftHeld = false;
    }
    if (!down(sf::Keyboard::D) && !down(sf::Keyboard::Right)) {
        moveRightHeld = false;
    }
}

// While a run plays in the window, closing and F11 keep their meaning and any other key
// ends the run and is played; nothing else of the viewer's reaches the game. False when
// the event is done with.
static bool viewerEventGoesOn(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::F11) {
        toggleFullscreen();
        return false;
    }
    if (event.type == sf::Event::KeyPressed) {
        stopPlayback();
        return true;
    }
    return event.type == sf::Event::Closed;
}

void handleEvent(const sf::Event& event) {
    if (runMode == PlayingRun && !viewerEventGoesOn(event)) {
        return;
    }
    if (event.type == sf::Event::Closed) {
        // The window itself closes once the mouse thread has stopped (runMainLoop).
        quitRequested = true;
    }
    if (event.type == sf::Event::KeyPressed) {
        handleKeyPressed(event.key.code);
        if (event.key.code == sf::Keyboard::F11) {
            toggleFullscreen();
        }
    }
    handlePadEvent(event);
    if (event.type == sf::Event::MouseButtonPressed &&
        event.mouseButton.button == sf::Mouse::Left) {
        latchLeftPress();
    }
    if (event.type == sf::Event::KeyReleased) {
        handleKeyReleased(event.key.code);
    }
}

void checkFocus() {
    if (!windowFocused()) {
        // Only a blur that changes something is a run's business.
        if (moveLeftHeld || moveRightHeld || (!onTitleScreen && !paused)) {
            noteBlur();
        }
        moveLeftHeld = false;
        moveRightHeld = false;
        if (!onTitleScreen) {
            paused = true;
        }
    }
}

// Ticks run since the scheduler last caught up: a burst may span several passes.
static int burstTicks = 0;

bool runDueTicks() {
    if (loopNowMs() - lastTickMs < tickDueMs) {
        burstTicks = 0;
        return false;
    }
    if (loopNowMs() - lastTickMs > backlogDropMs) {
        lastTickMs = loopNowMs();
        burstTicks = 0;
    }
    const std::int32_t passStart = loopNowMs();
    while (loopNowMs() - lastTickMs >= tickDueMs) {
        if (burstTicks == maxTicksPerPass) {
            lastTickMs = loopNowMs();
            burstTicks = 0;
            break;
        }
        // Slow ticks must not keep the window's events waiting (a close must answer):
        // the rest of the burst runs after the next pass has read them.
        if (loopNowMs() - passStart >= burstPassMs) {
            return true;
        }
        lastTickMs += tickSlotMs;
        beforeTick();
        runFrame();
        afterTick();
        ++burstTicks;
    }
    burstTicks = 0;
    return true;
}

void restBetweenPasses() {
    const std::int32_t untilDue = lastTickMs + tickDueMs - loopNowMs();
    if (untilDue > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(restMs, untilDue)));
    }
}

void runMainLoop() {
    while (window->isOpen()) {
        bool present = false;
        {
            std::lock_guard<std::mutex> hold(gameMutex);
            sf::Event event;
            while (window->pollEvent(event)) {
                handleEvent(event);
            }
            if (!quitRequested) {
                checkFocus();
                // A run holds to the level it began on.
                if (runMode == NoRun) {
                    reloadChangedLevel();
                }
                present = runDueTicks();
            }
        }

        // Closing: the mouse thread must be gone before the window it queries.
        if (quitRequested) {
            stopMouseThread();
            window->close();
            break;
        }
        if (present) {
            window->display();
        } else {
            restBetweenPasses();
        }
    }
}
