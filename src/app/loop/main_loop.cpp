// The main loop and the live devices' events: the window's queue and the mouse thread's
// waiting click are drained into the input door, then the due ticks run
// and the window is presented once, when its picture changed.
#include "app/loop/main_loop.h"

#include "app/edit/edit_session.h"
#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/input/gamepad.h"
#include "app/input/mouse_thread.h"
#include "app/loop/scheduler.h"
#include "app/loop/shown_picture.h"
#include "app/platform/level_loader.h"
#include "app/platform/level_switch.h"
#include "app/platform/reload.h"
#include "app/platform/window.h"
#include "app/runs/ghost_trace.h"
#include "app/runs/playback.h"
#include "common/state.h"
#include "ui/edit/editor.h"
#include "ui/ghost.h"
#include "ui/refusal_screen.h"
#include "ui/replay_controls.h"
#include "world/level_file.h"

#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

// A window pixel as a pixel of the picture the window shows (the same, with no window).
static sf::Vector2i inPicture(int x, int y) {
    if (window == nullptr) {
        return sf::Vector2i(x, y);
    }
    return gamePixelAt(sf::Vector2i(x, y), window->getViewport(window->getView()));
}

static bool shiftDown() {
    return keyDown(sf::Keyboard::LShift) || keyDown(sf::Keyboard::RShift);
}

// The editor's window, and a replay's time bar, read the mouse from the window's own events:
// every move, press, release and wheel turn, in order, with nothing lost between two polls.
static void enterWindowMouseEvent(const sf::Event& event) {
    Input input;
    sf::Vector2i at;
    switch (event.type) {
    case sf::Event::MouseMoved:
        input.kind = Input::PointerMove;
        at = inPicture(event.mouseMove.x, event.mouseMove.y);
        break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        input.kind =
            event.type == sf::Event::MouseButtonPressed ? Input::ButtonPress : Input::ButtonRelease;
        input.button = event.mouseButton.button;
        input.shift = shiftDown();
        at = inPicture(event.mouseButton.x, event.mouseButton.y);
        break;
    case sf::Event::MouseWheelScrolled:
        input.kind = Input::Wheel;
        // A wheel tilted right moves on into the level, as one turned towards the player does.
        input.notches = event.mouseWheelScroll.wheel == sf::Mouse::HorizontalWheel
                            ? -event.mouseWheelScroll.delta
                            : event.mouseWheelScroll.delta;
        break;
    case sf::Event::MouseLeft:
        input.kind = Input::PointerLeft;
        input.x = mouseState.x;
        input.y = mouseState.y;
        break;
    default:
        return;
    }
    if (input.kind != Input::Wheel && input.kind != Input::PointerLeft) {
        input.x = at.x;
        input.y = at.y;
    }
    enterInput(input);
}

// While a run plays in the window, closing and F11 keep their meaning, the replay's keys
// and the window's mouse work its controls, and any other key ends the run and is played;
// nothing else of the viewer's reaches the game. False when the event is done with.
static bool viewerEventGoesOn(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::F11) {
        toggleFullscreen();
        return false;
    }
    if (event.type == sf::Event::KeyPressed && replayKeyControls(event.key.code)) {
        Input control;
        control.kind = Input::ViewerKey;
        control.key = event.key.code;
        enterInput(control);
        return false;
    }
    if (event.type == sf::Event::KeyPressed) {
        stopPlayback();
        return true;
    }
    enterWindowMouseEvent(event);
    return event.type == sf::Event::Closed;
}

void handleEvent(const sf::Event& event) {
    if (runMode == PlayingRun && !viewerEventGoesOn(event)) {
        return;
    }
    if (job == Job::Edit) {
        enterWindowMouseEvent(event);
    }
    if (event.type == sf::Event::Closed) {
        // The window itself closes once the mouse thread has stopped (runMainLoop); the
        // editor's close asks first while changes are unsaved.
        if (job == Job::Edit) {
            requestEditorClose();
        } else {
            quitRequested = true;
        }
    }
    if (event.type == sf::Event::KeyPressed) {
        // Control and Shift are the editor's shortcuts; the game's rules never ask for them.
        enterKeyEvent(Input::KeyPress, event.key.code, job == Job::Edit && event.key.control,
                      job == Job::Edit && event.key.shift);
        if (event.key.code == sf::Keyboard::F11) {
            toggleFullscreen();
        }
    }
    handlePadEvent(event);
    if (job != Job::Edit && event.type == sf::Event::MouseButtonPressed &&
        event.mouseButton.button == sf::Mouse::Left) {
        Input press;
        press.kind = Input::LeftPress;
        enterInput(press);
    }
    if (event.type == sf::Event::KeyReleased) {
        enterKeyEvent(Input::KeyRelease, event.key.code);
    }
}

void checkFocus() {
    Input focus;
    focus.kind = Input::Focus;
    focus.focused = windowFocused();
    enterInput(focus);
}

// Whether the window's close came among its events: before the first tick the game waits on
// something, and hears nothing else.
static bool closedMeanwhile() {
    sf::Event event;
    while (window->pollEvent(event)) {
        if (event.type == sf::Event::Closed) {
            return true;
        }
    }
    return false;
}

bool waitForLevelLoad() {
    while (levelLoadUnderway() && !levelLoadFinished()) {
        if (closedMeanwhile()) {
            stopLevelLoad();
            window->close();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(loadWaitMs));
    }
    return true;
}

bool traceGhostInWindow() {
    beginGhostTrace(levelPath, std::cerr);
    using Clock = std::chrono::steady_clock;
    int shownPercent = -1;
    Clock::time_point shownAt;
    while (!traceGhostSlice(ghostSliceMs)) {
        if (closedMeanwhile()) {
            stopGhostTrace();
            window->close();
            return false;
        }
        // A frame costs as much as a slice of ticks in software OpenGL: one is drawn when the
        // line changes, and now and then to keep the window fresh. The trace's own ticks draw
        // nothing; only its progress reaches the window.
        const int percent = ghostTracePercent();
        if (percent != shownPercent ||
            Clock::now() - shownAt > std::chrono::milliseconds(ghostRedrawMs)) {
            drawGhostTraceLine(percent);
            window->display();
            windowPictureLost = true;
            shownPercent = percent;
            shownAt = Clock::now();
        }
    }
    return true;
}

void showRefusalInWindow(const std::string& problem) {
    while (window->isOpen()) {
        drawRefusalScreen(levelPath, problem);
        window->display();
        // Nothing moves: the game sleeps until the window hears something.
        sf::Event event;
        if (!window->waitEvent(event) || event.type == sf::Event::Closed ||
            event.type == sf::Event::KeyPressed) {
            window->close();
        }
    }
}

void runMainLoop() {
    while (window->isOpen()) {
        bool present = false;
        bool pictureRests = false;
        {
            sf::Event event;
            while (window->pollEvent(event)) {
                // A window brought back to the front, or resized, is drawn again in full.
                if (event.type == sf::Event::GainedFocus || event.type == sf::Event::Resized) {
                    windowPictureLost = true;
                }
                handleEvent(event);
            }
            noteWindowExposures();
            if (!quitRequested) {
                // A click the mouse thread saw since the last pass is decided here, between
                // two ticks, before this pass's focus and level moves (what it asks for waits
                // for the next tick); a close among the events above leaves it unserved.
                serveHeldClick();
                // A run played stands in for the viewer's focus, and holds to the level it
                // began on; one recorded only hears of a save.
                if (runMode != PlayingRun) {
                    checkFocus();
                    if (job == Job::Edit) {
                        serveEditor();
                    } else {
                        serveSetLevelMove();
                        reloadChangedLevel();
                    }
                }
                // One picture for the ticks of the pass: each draws the whole window, so the
                // last one's is all that would show; one the same as the window's is not
                // drawn, and the pass rests instead.
                const bool pictured = runDueTicks();
                present = pictured && drawChangedPicture();
                pictureRests = pictured && !present;
            }
        }

        // Closing: the mouse thread must be gone before the window it queries.
        if (quitRequested) {
            // A reload being read is dropped: nothing is left running or half written.
            stopLevelLoad();
            stopMouseThread();
            window->close();
            break;
        }
        if (present) {
            window->display();
        } else if (pictureRests) {
            restUntilNextTick();
        } else {
            restBetweenPasses();
        }
    }
}
