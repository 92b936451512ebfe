// The scripted devices and the tick driver. Nothing here bends a rule of the game: key
// events go through the real handler and ticks through the real scheduler.
#include "app/script.h"

#include "app/gamepad.h"
#include "app/shell.h"
#include "common/input.h"

#include <SFML/Window/Event.hpp>

// The scripted keyboard's state, which the scripted key reader answers from; the press and release
// helpers change it before sending their event.
std::set<sf::Keyboard::Key> heldKeys;
std::int32_t fakeNowMs = 0;
bool fakeFocus = true;
sf::Vector2i fakePointer{0, 0};
std::set<sf::Mouse::Button> heldButtons;
std::set<unsigned> connectedPads;
std::map<unsigned, float> padAxes;
unsigned fakePadVendor = 0;

// Each pad owns AxisCount consecutive slots, so pads never share an entry: with SFML's 8 axes, pad
// 1's axis 2 is slot 10.
static unsigned axisSlot(unsigned pad, sf::Joystick::Axis axis) {
    return pad * sf::Joystick::AxisCount + axis;
}
static bool scriptedPadConnected(unsigned pad) {
    return connectedPads.count(pad) > 0;
}
// An axis never moved, or cleared by an unplug, reads 0, at rest.
static float scriptedPadAxis(unsigned pad, sf::Joystick::Axis axis) {
    const auto found = padAxes.find(axisSlot(pad, axis));
    return found == padAxes.end() ? 0.f : found->second;
}
static unsigned scriptedPadVendor(unsigned) {
    return fakePadVendor;
}

static bool scriptedKey(sf::Keyboard::Key key) {
    return heldKeys.count(key) > 0;
}
static std::int32_t scriptedClock() {
    return fakeNowMs;
}
static bool scriptedFocus() {
    return fakeFocus;
}
static sf::Vector2i scriptedPointer() {
    return fakePointer;
}
static bool scriptedButton(sf::Mouse::Button button) {
    return heldButtons.count(button) > 0;
}

// The scripted state is cleared before the readers are pointed at it, so the first reading finds
// nothing held. The rules' clock reader goes to loopNowMs, not to a scripted reader. resetPad runs
// only after the pad readers are switched, so it reads the scripted pads.
void useScriptedInput() {
    heldKeys.clear();
    heldButtons.clear();
    fakeNowMs = 0;
    fakeFocus = true;
    fakePointer = {0, 0};
    keyDownReader = scriptedKey;
    clockReader = scriptedClock;
    ruleClockReader = loopNowMs;
    focusReader = scriptedFocus;
    pointerReader = scriptedPointer;
    buttonDownReader = scriptedButton;
    connectedPads.clear();
    padAxes.clear();
    fakePadVendor = 0;
    padConnectedReader = scriptedPadConnected;
    padAxisReader = scriptedPadAxis;
    padVendorReader = scriptedPadVendor;
    resetPad();
}

static void sendKeyEvent(sf::Event::EventType type, sf::Keyboard::Key key) {
    sf::Event event;
    event.type = type;
    event.key.code = key;
    handleEvent(event);
}

// The key is put down before the event, so the press rules' own look at the keyboard sees it held.
void pressKey(sf::Keyboard::Key key) {
    heldKeys.insert(key);
    sendKeyEvent(sf::Event::KeyPressed, key);
}

// The key is let go before the event, so the release rules see it up and can clear its move flag.
void releaseKey(sf::Keyboard::Key key) {
    heldKeys.erase(key);
    sendKeyEvent(sf::Event::KeyReleased, key);
}

void plugPad(unsigned pad) {
    connectedPads.insert(pad);
    sf::Event event;
    event.type = sf::Event::JoystickConnected;
    event.joystickConnect.joystickId = pad;
    handleEvent(event);
}

// The pad's axes are dropped before the event, so handlers read 0 for them and a pad plugged back
// starts at rest.
void unplugPad(unsigned pad) {
    connectedPads.erase(pad);
    for (unsigned axis = 0; axis < sf::Joystick::AxisCount; ++axis) {
        padAxes.erase(axisSlot(pad, static_cast<sf::Joystick::Axis>(axis)));
    }
    sf::Event event;
    event.type = sf::Event::JoystickDisconnected;
    event.joystickConnect.joystickId = pad;
    handleEvent(event);
}

// Buttons keep no scripted state; only the event reaches the game.
static void sendPadButton(sf::Event::EventType type, unsigned button, unsigned pad) {
    sf::Event event;
    event.type = type;
    event.joystickButton.joystickId = pad;
    event.joystickButton.button = button;
    handleEvent(event);
}

void pressPadButton(unsigned button, unsigned pad) {
    sendPadButton(sf::Event::JoystickButtonPressed, button, pad);
}

void releasePadButton(unsigned button, unsigned pad) {
    sendPadButton(sf::Event::JoystickButtonReleased, button, pad);
}

void movePadAxis(sf::Joystick::Axis axis, float position, unsigned pad) {
    padAxes[axisSlot(pad, axis)] = position;
    sf::Event event;
    event.type = sf::Event::JoystickMoved;
    event.joystickMove.joystickId = pad;
    event.joystickMove.axis = axis;
    event.joystickMove.position = position;
    handleEvent(event);
}

// Moves the scripted clock to the stamp plus one 34 ms slot, past the 33 ms due mark, so the
// scheduler runs one tick and moves the stamp to the new time. Example, with the loop clock
// reading the scripted one: stamp 340 gives fakeNowMs 374; 374 - 340 = 34 ≥ 33 runs one tick, the
// stamp becomes 374, and 0 < 33 ends the pass.
void tick() {
    fakeNowMs = lastTickMs + tickSlotMs;
    runDueTicks();
}

// A count of zero or less runs no tick.
void ticks(int count) {
    for (int i = 0; i < count; ++i) {
        tick();
    }
}
