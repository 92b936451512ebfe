// What a mouse poll does to the pointer record, and the click it hands to the main loop.
// The game takes no pointer moves from the window queue: the mouse thread polls instead, and
// only a left press is latched from it.
#include "app/input/mouse.h"

#include "common/state.h"

#include <mutex>

std::atomic<bool> leftPressLatched{false};

// The click between the mouse thread that leaves it and the main loop that takes it. One is
// enough: the main loop's passes come far more often than the 50 ms polls, so two polls meet
// in one wait only when a pass runs long; the first is the press the player made (its line
// printed from the same pointer), and a button still held asks again at the next poll.
static std::mutex heldClickMutex;
static bool clickHeld = false;
static int heldClickX = 0;
static int heldClickY = 0;

void latchLeftPress() {
    leftPressLatched = true;
}

bool takeMouseButtons(const Input& poll) {
    // A latched press that this poll's button already shows (or that an earlier poll saw
    // held) adds nothing: each press is handled once.
    const bool latched = leftPressLatched.exchange(false) && !mouseState.buttonLatched;
    mouseState.leftDown = poll.left || latched;
    mouseState.rightDown = poll.right;

    if (mouseState.leftDown) {
        if (!mouseState.buttonLatched && !mouseState.outside) {
            mouseState.printPosition();
        }
        mouseState.buttonLatched = true;
        return true;
    }
    if (mouseState.rightDown) {
        mouseState.buttonLatched = true;
        return true;
    }
    mouseState.buttonLatched = false;
    return false;
}

static bool insideInnerArea(int x, int y) {
    return x >= 1 && x <= windowWidth - 1 && y >= 1 && y <= windowHeight - 1;
}

void takeMousePosition(const Input& poll) {
    if (poll.x != mouseState.x || poll.y != mouseState.y) {
        if (!insideInnerArea(poll.x, poll.y)) {
            mouseState.outside = true;
        } else {
            mouseState.x = poll.x;
            mouseState.y = poll.y;
            mouseState.outside = false;
        }
    }
}

void setPointer(int x, int y, bool outside) {
    if (!outside) {
        mouseState.x = x;
        mouseState.y = y;
    }
    mouseState.outside = outside;
}

void holdClick(int x, int y) {
    std::lock_guard<std::mutex> hold(heldClickMutex);
    if (!clickHeld) {
        clickHeld = true;
        heldClickX = x;
        heldClickY = y;
    }
}

bool takeHeldClick(int& x, int& y) {
    std::lock_guard<std::mutex> hold(heldClickMutex);
    if (!clickHeld) {
        return false;
    }
    clickHeld = false;
    x = heldClickX;
    y = heldClickY;
    return true;
}

void dropHeldClick() {
    std::lock_guard<std::mutex> hold(heldClickMutex);
    clickHeld = false;
}
