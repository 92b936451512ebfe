// The mouse-polling thread and the pointer record it keeps.
// The game takes no mouse events from the window queue; it polls instead.
#include "app/mouse.h"

#include "app/runs.h"
#include "common/input.h"
#include "common/state.h"
#include "ui/screens.h"

#include <chrono>
#include <condition_variable>
#include <thread>

std::atomic<bool> leftPressLatched{false};

static std::thread mouseThread;
static std::mutex sleepMutex;
static std::condition_variable wakeUp;

static void runClickAction() {
    std::lock_guard<std::mutex> hold(gameMutex);
    if (handleMouseClick()) {
        noteClick(mouseState.x, mouseState.y);
    }
}

static bool insideInnerArea(sf::Vector2i p) {
    return p.x >= 1 && p.x <= windowWidth - 1 && p.y >= 1 && p.y <= windowHeight - 1;
}

void pollMouseOnce() {
    // Clicks on other windows never reach the game; while a run plays, the run's pointer
    // and clicks stand in for the viewer's.
    if (runMode == PlayingRun || !windowFocused()) {
        return;
    }
    const sf::Vector2i p = pointerPosition();
    // A latched press that this poll's button already shows (or that an earlier poll saw
    // held) adds nothing: each press is handled once.
    const bool latched = leftPressLatched.exchange(false) && !mouseState.buttonLatched;
    mouseState.leftDown = buttonDown(sf::Mouse::Left) || latched;
    mouseState.rightDown = buttonDown(sf::Mouse::Right);

    // Buttons before position: the print and the click see the previous poll's pointer.
    if (mouseState.leftDown) {
        if (!mouseState.buttonLatched && !mouseState.outside) {
            mouseState.printPosition();
        }
        mouseState.buttonLatched = true;
        runClickAction();
    } else if (mouseState.rightDown) {
        mouseState.buttonLatched = true;
        runClickAction();
    } else {
        mouseState.buttonLatched = false;
    }

    if (p.x != mouseState.x || p.y != mouseState.y) {
        if (!insideInnerArea(p)) {
            mouseState.outside = true;
        } else {
            mouseState.x = p.x;
            mouseState.y = p.y;
            mouseState.outside = false;
        }
    }
}

// Asked under the window's lock: a window being made again for full screen is not closed.
static bool windowOpen() {
    std::lock_guard<std::mutex> hold(windowMutex);
    return window != nullptr && window->isOpen();
}

void latchLeftPress() {
    leftPressLatched = true;
}

void pollMouse() {
    while (windowOpen() && !quitRequested) {
        pollMouseOnce();
        // Sleep 50 ms, or less when shutdown wakes us; the poll itself holds no lock here
        // because the click action takes the game lock.
        const auto wake = std::chrono::steady_clock::now() + std::chrono::milliseconds(mousePollMs);
        std::unique_lock<std::mutex> sleeping(sleepMutex);
        wakeUp.wait_until(sleeping, wake, [] { return quitRequested.load(); });
    }
}

void startMouseThread() {
    mouseThread = std::thread(pollMouse);
}

static void wakeMouseThread() {
    std::lock_guard<std::mutex> hold(sleepMutex);
    wakeUp.notify_all();
}

void stopMouseThread() {
    quitRequested = true;
    wakeMouseThread();
    if (mouseThread.joinable()) {
        mouseThread.join();
    }
}
