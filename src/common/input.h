// The game's only reads of the outside world: keyboard, clock, focus and pointer.
// Each read goes through a function pointer so that tests can play the real logic
// tick by tick from a table of inputs instead of a keyboard and real time.
#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdint>

// Whether a key is down right now (the real keyboard unless a test substitutes it).
extern bool (*keyDownReader)(sf::Keyboard::Key key);
// Milliseconds since program start (gameClock unless a test substitutes it).
extern std::int32_t (*clockReader)();
// Whether the window has the keyboard focus.
extern bool (*focusReader)();
// The pointer position relative to the window's drawing area.
extern sf::Vector2i (*pointerReader)();
// Whether a mouse button is down right now.
extern bool (*buttonDownReader)(sf::Mouse::Button button);

bool keyDown(sf::Keyboard::Key key);
// "now": a fresh reading of the game clock in whole milliseconds.
std::int32_t nowMs();
bool windowFocused();
sf::Vector2i pointerPosition();
bool buttonDown(sf::Mouse::Button button);

// Put every reader back to the real device.
void useRealInput();
