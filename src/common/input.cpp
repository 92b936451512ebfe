// The game's reads of keyboard, clock, focus and pointer, and their real sources.
// Tests swap the function pointers; the game always runs on the real ones.
#include "common/input.h"

#include "common/state.h"

#include <cmath>
#include <mutex>

static bool realKeyDown(sf::Keyboard::Key key) {
    return sf::Keyboard::isKeyPressed(key);
}
static std::int32_t realClock() {
    return gameClock.getElapsedTime().asMilliseconds();
}
static bool realFocus() {
    std::lock_guard<std::mutex> hold(windowMutex);
    return window != nullptr && window->hasFocus();
}
// In the game's own 1200 x 660 pixels, however large the window or screen shows them.
static sf::Vector2i realPointer() {
    std::lock_guard<std::mutex> hold(windowMutex);
    if (window == nullptr) {
        return sf::Vector2i(0, 0);
    }
    const sf::Vector2f game = window->mapPixelToCoords(sf::Mouse::getPosition(*window));
    return sf::Vector2i(static_cast<int>(std::floor(game.x)), static_cast<int>(std::floor(game.y)));
}
static bool realButtonDown(sf::Mouse::Button button) {
    return sf::Mouse::isButtonPressed(button);
}
static bool realPadConnected(unsigned pad) {
    return sf::Joystick::isConnected(pad);
}
static float realPadAxis(unsigned pad, sf::Joystick::Axis axis) {
    return sf::Joystick::getAxisPosition(pad, axis);
}
static unsigned realPadVendor(unsigned pad) {
    return sf::Joystick::getIdentification(pad).vendorId;
}

bool (*keyDownReader)(sf::Keyboard::Key) = realKeyDown;
std::int32_t (*clockReader)() = realClock;
std::int32_t (*ruleClockReader)() = loopNowMs;
bool (*focusReader)() = realFocus;
sf::Vector2i (*pointerReader)() = realPointer;
bool (*buttonDownReader)(sf::Mouse::Button) = realButtonDown;
bool (*padConnectedReader)(unsigned) = realPadConnected;
float (*padAxisReader)(unsigned, sf::Joystick::Axis) = realPadAxis;
unsigned (*padVendorReader)(unsigned) = realPadVendor;

bool keyDown(sf::Keyboard::Key key) {
    return keyDownReader(key);
}
std::int32_t nowMs() {
    return ruleClockReader();
}
std::int32_t loopNowMs() {
    return clockReader();
}
bool windowFocused() {
    return focusReader();
}
sf::Vector2i pointerPosition() {
    return pointerReader();
}
bool buttonDown(sf::Mouse::Button button) {
    return buttonDownReader(button);
}

bool padConnected(unsigned pad) {
    return padConnectedReader(pad);
}
float padAxis(unsigned pad, sf::Joystick::Axis axis) {
    return padAxisReader(pad, axis);
}
unsigned padVendor(unsigned pad) {
    return padVendorReader(pad);
}

void useRealInput() {
    keyDownReader = realKeyDown;
    clockReader = realClock;
    ruleClockReader = loopNowMs;
    focusReader = realFocus;
    pointerReader = realPointer;
    buttonDownReader = realButtonDown;
    padConnectedReader = realPadConnected;
    padAxisReader = realPadAxis;
    padVendorReader = realPadVendor;
}
