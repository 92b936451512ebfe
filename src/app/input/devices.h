// The devices the game's readings come from: the real keyboard, pads, pointer, focus and
// clock, or scripted stand-ins for the tests, the tools and --verify. Which one is chosen
// once, by the fresh start, before any other thread runs; nothing switches it later.
#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdint>
#include <map>
#include <set>

enum DeviceKind { RealDevices, ScriptedDevices };

// The devices in use.
extern DeviceKind devices;

// Keys the scripted keyboard holds down.
extern std::set<sf::Keyboard::Key> heldKeys;
// The scripted clock, in milliseconds since start.
extern std::int32_t fakeNowMs;
// How far the scripted clock moves on at each reading (0: it stands until the script moves
// it); a test of slow ticks sets it.
extern std::int32_t fakeClockStepMs;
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
// Where a scripted pad's axis is kept in padAxes.
unsigned padAxisSlot(unsigned pad, sf::Joystick::Axis axis);

// The scripted devices, cleared: no key or button down, no pad, the clock at 0, the window
// focused, the pointer at (0, 0).
void useScriptedDevices();
// The real devices.
void useRealDevices();

// Whether a key is down right now.
bool keyDown(sf::Keyboard::Key key);
// Milliseconds since program start: the loop's schedule and the level file's watch read it,
// and the rules' clock when no run plays.
std::int32_t loopNowMs();
// Whether the window has the keyboard focus.
bool windowFocused();
// The pointer position in the game's 1200 x 660 pixels, however large the window shows them.
sf::Vector2i pointerPosition();
// The game pixel under a window pixel, when the game's 1200 x 660 picture fills `picture`
// (in window pixels): the game pixel drawn on it, the one that holds its centre, found in
// whole numbers, so at scale 1 every window pixel is itself.
sf::Vector2i gamePixelAt(sf::Vector2i windowPixel, sf::IntRect picture);
// Whether a mouse button is down right now.
bool buttonDown(sf::Mouse::Button button);
// Whether gamepad number `pad` (0 to 7) is connected.
bool padConnected(unsigned pad);
// A gamepad axis's position, -100 to 100.
float padAxis(unsigned pad, sf::Joystick::Axis axis);
// The maker's USB vendor number of a gamepad (0 when unknown).
unsigned padVendor(unsigned pad);
