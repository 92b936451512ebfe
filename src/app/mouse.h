// The mouse-polling thread: every 50 ms while the window has the focus it records the
// pointer, prints one line per left-button press and runs the click action while a
// button is held. The screens read the recorded pointer for hover and click areas.
#pragma once

#include <atomic>
#include <cstdint>

struct MouseState {
    // The left button was down at the last poll.
    std::atomic<bool> leftDown{false};
    // The right button was down at the last poll.
    std::atomic<bool> rightDown{false};
    // Pointer x in window pixels, last value recorded inside the window's inner area.
    std::atomic<std::int32_t> x{0};
    // Pointer y in window pixels, last value recorded inside the window's inner area.
    std::atomic<std::int32_t> y{0};
    // A button (left or right) was down at the last poll.
    std::atomic<bool> buttonLatched{false};
    // The pointer was outside the inner area the last time its position was examined.
    std::atomic<bool> outside{false};

    // Writes "Mouse: ", x, a tab, y and a newline to standard output, and flushes.
    void printPosition() const;
};

// The one record of the pointer, written by the mouse thread only.
extern MouseState mouseState;

// Milliseconds between two polls.
constexpr int mousePollMs = 50;

// The thread body: polls until the window closes or quitRequested is set.
void pollMouse();
// One poll: buttons first (print, click action), then the position.
void pollMouseOnce();
// Starts the thread (start-up); stopMouseThread sets quitRequested, wakes it and waits
// for it, so no poll can reach a window that is closing.
void startMouseThread();
void stopMouseThread();
