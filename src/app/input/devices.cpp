// The real devices through SFML, and the scripted ones as plain values a script sets.
#include "app/input/devices.h"

#include "common/state.h"

#include <mutex>

DeviceKind devices = RealDevices;

std::set<sf::Keyboard::Key> heldKeys;
std::int32_t fakeNowMs = 0;
std::int32_t fakeClockStepMs = 0;
bool fakeFocus = true;
sf::Vector2i fakePointer{0, 0};
std::set<sf::Mouse::Button> heldButtons;
std::set<unsigned> connectedPads;
std::map<unsigned, float> padAxes;
unsigned fakePadVendor = 0;

void useScriptedDevices() {
    devices = ScriptedDevices;
    heldKeys.clear();
    fakeNowMs = 0;
    fakeClockStepMs = 0;
    fakeFocus = true;
    fakePointer = {0, 0};
    heldButtons.clear();
    connectedPads.clear();
    padAxes.clear();
    fakePadVendor = 0;
}

void useRealDevices() {
    devices = RealDevices;
}

bool keyDown(sf::Keyboard::Key key) {
    if (devices == ScriptedDevices) {
        return heldKeys.count(key) > 0;
    }
    return sf::Keyboard::isKeyPressed(key);
}

std::int32_t loopNowMs() {
    if (devices == ScriptedDevices) {
        fakeNowMs += fakeClockStepMs;
        return fakeNowMs;
    }
    return gameClock.getElapsedTime().asMilliseconds();
}

bool windowFocused() {
    if (devices == ScriptedDevices) {
        return fakeFocus;
    }
    std::lock_guard<std::mutex> hold(windowMutex);
    return window != nullptr && window->hasFocus();
}

// Rounds towards minus infinity, as a pixel left of or above the picture needs.
static long floorDivide(long a, long b) {
    const long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

sf::Vector2i gamePixelAt(sf::Vector2i windowPixel, sf::IntRect picture) {
    if (picture.width <= 0 || picture.height <= 0) {
        return sf::Vector2i(0, 0);
    }
    // The game pixel that holds the window pixel's centre: the one drawn on it.
    const long x =
        floorDivide((2L * (windowPixel.x - picture.left) + 1) * windowWidth, 2L * picture.width);
    const long y =
        floorDivide((2L * (windowPixel.y - picture.top) + 1) * shownHeight, 2L * picture.height);
    return sf::Vector2i(static_cast<int>(x), static_cast<int>(y));
}

sf::Vector2i pointerPosition() {
    if (devices == ScriptedDevices) {
        return fakePointer;
    }
    std::lock_guard<std::mutex> hold(windowMutex);
    if (window == nullptr) {
        return sf::Vector2i(0, 0);
    }
    // The picture's place in whole window pixels, as the view's viewport rounds it; a float
    // mapping of the pointer would put about one pixel in thirty a pixel short.
    const sf::IntRect picture = window->getViewport(window->getView());
    return gamePixelAt(sf::Mouse::getPosition(*window), picture);
}

bool buttonDown(sf::Mouse::Button button) {
    if (devices == ScriptedDevices) {
        return heldButtons.count(button) > 0;
    }
    return sf::Mouse::isButtonPressed(button);
}

unsigned padAxisSlot(unsigned pad, sf::Joystick::Axis axis) {
    return pad * sf::Joystick::AxisCount + axis;
}

bool padConnected(unsigned pad) {
    if (devices == ScriptedDevices) {
        return connectedPads.count(pad) > 0;
    }
    return sf::Joystick::isConnected(pad);
}

float padAxis(unsigned pad, sf::Joystick::Axis axis) {
    if (devices == ScriptedDevices) {
        const auto found = padAxes.find(padAxisSlot(pad, axis));
        return found == padAxes.end() ? 0.f : found->second;
    }
    return sf::Joystick::getAxisPosition(pad, axis);
}

unsigned padVendor(unsigned pad) {
    if (devices == ScriptedDevices) {
        return fakePadVendor;
    }
    return sf::Joystick::getIdentification(pad).vendorId;
}
