// The gamepad beside the keyboard: the first connected pad drives the same flags as the
// keys by the same rules. Its buttons come from the window's joystick events, its stick and
// D-pad from the devices; what it does enters the input door as key presses and releases.
#pragma once

#include "app/input/door.h"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <vector>

// A stick counts as pushed past this share of its travel (axes run from -100 to 100).
constexpr float padDeadZone = 100.0f / 3.0f;
// No pad: the game is driven by the keyboard alone.
constexpr int noPad = -1;

// The pad that drives the game, or noPad.
extern int activePad;

// Whether the active pad holds the control that stands for this keyboard key: the stick
// or D-pad left for A and Left, right for D and Right, down for S and Down; the south face
// button for W and Up, the west one for Space, Start for Escape.
bool padKeyDown(sf::Keyboard::Key key);
// The rule keys down right now, on the keyboard or the active pad, in ruleKeys' order: what
// a key event's input carries as held.
std::vector<sf::Keyboard::Key> keysHeldNow();
// A key press or release event enters the input door with the keys held now, and whether
// Control and Shift were down (the editor's shortcuts).
void enterKeyEvent(Input::Kind kind, sf::Keyboard::Key key, bool control = false,
                   bool shift = false);
// Handles one joystick event (button, move, connection); other events are ignored.
void handlePadEvent(const sf::Event& event);
// Picks the first connected pad (start-up, and after the active one is unplugged).
void choosePad();
// Forgets every pad and its held controls.
void resetPad();
