// The mouse thread's cadence and its life: started with the game, woken and joined when
// the window closes. It touches the pointer record and the click it leaves, never the game.
#include "app/input/mouse_thread.h"

#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/input/mouse.h"
#include "common/state.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

static std::thread mouseThread;
static std::mutex sleepMutex;
static std::condition_variable wakeUp;

void pollMouseOnce() {
    Input poll;
    poll.kind = Input::MousePoll;
    poll.focused = windowFocused();
    const sf::Vector2i p = pointerPosition();
    poll.x = p.x;
    poll.y = p.y;
    poll.left = buttonDown(sf::Mouse::Left);
    poll.right = buttonDown(sf::Mouse::Right);
    enterInput(poll);
}

// Asked under the window's lock: a window being made again for full screen is not closed.
static bool windowOpen() {
    std::lock_guard<std::mutex> hold(windowMutex);
    return window != nullptr && window->isOpen();
}

void pollMouse() {
    while (windowOpen() && !quitRequested) {
        pollMouseOnce();
        // Sleep 50 ms, or less when shutdown wakes us.
        const auto wake = std::chrono::steady_clock::now() + std::chrono::milliseconds(mousePollMs);
        std::unique_lock<std::mutex> sleeping(sleepMutex);
        wakeUp.wait_until(sleeping, wake, [] { return quitRequested.load(); });
    }
}

void startMouseThread() {
    // A click left over from before this start is not this game's.
    dropHeldClick();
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
    // The window is closing: a click its last poll left never acts.
    dropHeldClick();
}
