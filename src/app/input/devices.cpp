// The real devices through SFML, and the scripted ones as plain values a script sets.
#include "app/input/devices.h"

#include "common/state.h"

#include <cmath>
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

sf::Vector2i pointerPosition() {
    if (devices == ScriptedDevices) {
        return fakePointer;
    }
    std::lock_guard<std::mutex> hold(windowMutex);
    if (window == nullptr) {
        return sf::Vector2i(0, 0);
    }
    const sf::Vector2f game = window->mapPixelToCoords(sf::Mouse::getPosition(*window));
    return sf::Vector2i(static_cast<int>(std::floor(game.x)), static_cast<int>(std::floor(game.y)));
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
