// A test script's input: key and pad events as the window would deliver them, made from the
// scripted devices (input/devices.h) and passed through the input door like the player's.
// Tests, the gallery, the bench and the fuzz target play the game through it.
#pragma once

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>

// The scripted devices, cleared, no pad in use, and no click a poll left waiting.
void useScriptedInput();

// Key events: the key's state changes, then the event enters the door with the keys held.
void pressKey(sf::Keyboard::Key key);
void releaseKey(sf::Keyboard::Key key);

// Gamepad events as the window would deliver them, for pad 0 unless given.
void plugPad(unsigned pad = 0);
void unplugPad(unsigned pad = 0);
void pressPadButton(unsigned button, unsigned pad = 0);
void releasePadButton(unsigned button, unsigned pad = 0);
void movePadAxis(sf::Joystick::Axis axis, float position, unsigned pad = 0);
