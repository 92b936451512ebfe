// The game's only reads of the outside world: keyboard, clock, focus, pointer, gamepads.
// Each read goes through a function pointer so that tests can play the real logic
// tick by tick from a table of inputs instead of a keyboard and real time.
#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdint>

// Whether a key is down right now (the real keyboard unless a test substitutes it).
extern bool (*keyDownReader)(sf::Keyboard::Key key);
// Milliseconds since program start (gameClock unless a test substitutes it).
extern std::int32_t (*clockReader)();
// The clock as the rules read it (the Escape guard, the pause after a pick-up, the title
// demo's waits): clockReader, unless a run is being recorded or played back.
extern std::int32_t (*ruleClockReader)();
// Whether the window has the keyboard focus.
extern bool (*focusReader)();
// The pointer position relative to the window's drawing area.
extern sf::Vector2i (*pointerReader)();
// Whether a mouse button is down right now.
extern bool (*buttonDownReader)(sf::Mouse::Button button);
// Whether gamepad number `pad` (0 to 7) is connected.
extern bool (*padConnectedReader)(unsigned pad);
// A gamepad axis's position, -100 to 100.
extern float (*padAxisReader)(unsigned pad, sf::Joystick::Axis axis);
// The maker's USB vendor number of a gamepad (0 when unknown).
extern unsigned (*padVendorReader)(unsigned pad);

bool keyDown(sf::Keyboard::Key key);
// "now" for the rules: a fresh reading of the game clock in whole milliseconds, which a
// recorded run keeps.
std::int32_t nowMs();
// "now" for the loop's schedule and the level file's watch, which a run need not keep:
// it counts ticks instead.
std::int32_t loopNowMs();
bool windowFocused();
sf::Vector2i pointerPosition();
bool buttonDown(sf::Mouse::Button button);
bool padConnected(unsigned pad);
float padAxis(unsigned pad, sf::Joystick::Axis axis);
unsigned padVendor(unsigned pad);

// Put every reader back to the real device.
void useRealInput();
