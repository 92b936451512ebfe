// The gamepad beside the keyboard: the first connected pad drives the same flags as the
// keys by the same rules. Its buttons come from the window's joystick events, its stick
// and D-pad through the input seam, so tests script a pad as they script keys.
#pragma once

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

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
// Handles one joystick event (button, move, connection); other events are ignored.
void handlePadEvent(const sf::Event& event);
// Picks the first connected pad (start-up, and after the active one is unplugged).
void choosePad();
// Forgets every pad and its held controls.
void resetPad();
// The pause of a pad unplugged in play (a recorded run keeps it as "padlost").
void pauseForLostPad();
