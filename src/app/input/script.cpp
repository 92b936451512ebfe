// The script's events. Nothing here bends a rule of the game: keys go through the input
// door and pad events through the same pad code as the window's.
#include "app/input/script.h"

#include "app/input/devices.h"
#include "app/input/gamepad.h"
#include "app/input/mouse.h"

#include <SFML/Window/Event.hpp>

// Called before a script's first event. It switches to the scripted devices, then clears the pad
// state and any click a mouse poll left waiting, so none of these carries over into the script.
void useScriptedInput() {
    useScriptedDevices();
    resetPad();
    dropHeldClick();
}

void pressKey(sf::Keyboard::Key key) {
    // The held set changes before the event enters the door, so the door's view of held keys
    // already includes this key.
    heldKeys.insert(key);
    enterKeyEvent(Input::KeyPress, key);
}

void releaseKey(sf::Keyboard::Key key) {
    heldKeys.erase(key);
    enterKeyEvent(Input::KeyRelease, key);
}

void plugPad(unsigned pad) {
    // The pad is listed as connected before its event is handled, as it would be when the window
    // reports it.
    connectedPads.insert(pad);
    sf::Event event;
    event.type = sf::Event::JoystickConnected;
    event.joystickConnect.joystickId = pad;
    handlePadEvent(event);
}

void unplugPad(unsigned pad) {
    connectedPads.erase(pad);
    // Every axis slot of this pad is dropped, from 0 up to AxisCount, so a pad plugged in again
    // has no stored axis positions.
    for (unsigned axis = 0; axis < sf::Joystick::AxisCount; ++axis) {
        padAxes.erase(padAxisSlot(pad, static_cast<sf::Joystick::Axis>(axis)));
    }
    sf::Event event;
    event.type = sf::Event::JoystickDisconnected;
    event.joystickConnect.joystickId = pad;
    handlePadEvent(event);
}

// Press and release share this. Only the joystickButton fields are filled, which are the ones
// these event types carry.
static void sendPadButton(sf::Event::EventType type, unsigned button, unsigned pad) {
    sf::Event event;
    event.type = type;
    event.joystickButton.joystickId = pad;
    event.joystickButton.button = button;
    handlePadEvent(event);
}

void pressPadButton(unsigned button, unsigned pad) {
    sendPadButton(sf::Event::JoystickButtonPressed, button, pad);
}

void releasePadButton(unsigned button, unsigned pad) {
    sendPadButton(sf::Event::JoystickButtonReleased, button, pad);
}

void movePadAxis(sf::Joystick::Axis axis, float position, unsigned pad) {
    // The stored position is updated before the event, so pad code reading padAxes during handling
    // sees the new value.
    padAxes[padAxisSlot(pad, axis)] = position;
    sf::Event event;
    event.type = sf::Event::JoystickMoved;
    event.joystickMove.joystickId = pad;
    event.joystickMove.axis = axis;
    event.joystickMove.position = position;
    handlePadEvent(event);
}
