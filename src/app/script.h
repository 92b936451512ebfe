// Scripted play: stand-ins for the keyboard, the clock, the focus and the pointer, key
// events as the window would deliver them, and a driver that runs the real game one
// tick at a time. Tests, the gallery and the benchmarks play the game through it.
#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdint>
#include <map>
#include <set>

// Keys the scripted keyboard holds down.
extern std::set<sf::Keyboard::Key> heldKeys;
// The scripted clock, in milliseconds since start.
extern std::int32_t fakeNowMs;
// Whether the scripted window has the focus.
extern bool fakeFocus;
// The scripted pointer, relative to the window's drawing area.
extern sf::Vector2i fakePointer;
// Mouse buttons the scripted mouse holds down.
extern std::set<sf::Mouse::Button> heldButtons;
// Gamepads the scripted machine has plugged in.
extern std::set<unsigned> connectedPads;
// The scripted pads' axes, -100 to 100 (pad * sf::Joystick::AxisCount + axis).
extern std::map<unsigned, float> padAxes;
// The vendor number every scripted pad reports.
extern unsigned fakePadVendor;

// Points every input reader at the scripted devices and clears them: no key or button
// down, the clock at 0, the window focused, the pointer at (0, 0).
void useScriptedInput();

// Key events as the window would deliver them: the key's state changes, then the event
// handler runs the real key rules.
void pressKey(sf::Keyboard::Key key);
void releaseKey(sf::Keyboard::Key key);

// Gamepad events as the window would deliver them, for pad 0 unless given.
void plugPad(unsigned pad = 0);
void unplugPad(unsigned pad = 0);
void pressPadButton(unsigned button, unsigned pad = 0);
void releasePadButton(unsigned button, unsigned pad = 0);
void movePadAxis(sf::Joystick::Axis axis, float position, unsigned pad = 0);

// Runs one tick exactly as the main loop does (the clock reaches the next 34 ms slot and
// the scheduler runs the one tick due there).
void tick();
void ticks(int count);
