// Test harness: plays the real game logic tick by tick with scripted keys, a scripted
// clock, focus and pointer, and reads pixels back from the real window.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The scripted devices; every test starts from a clean slate with resetHarness().
extern std::set<sf::Keyboard::Key> heldKeys;
extern std::int32_t fakeNowMs;
extern bool fakeFocus;
extern sf::Vector2i fakePointer;
extern std::set<sf::Mouse::Button> heldButtons;

// Points every input reader at the scripted devices and clears them, and resets the game's
// flags and world to a fresh start-up state (empty level, title screen).
void resetHarness();

// Key events as the window would deliver them: the key's state changes, then the event
// handler runs the real key rules.
void pressKey(sf::Keyboard::Key key);
void releaseKey(sf::Keyboard::Key key);

// Runs one tick exactly as the main loop does (stamp moves 34 ms, then runFrame), with the
// scripted clock advanced to the tick's time.
void tick();
void ticks(int count);

// The window's current back buffer, as drawn by the last ticks.
sf::Image captureWindow();
// Whether two colours are within tolerance per channel (software GL blends may round).
bool near(sf::Color a, sf::Color b, int tolerance = 2);
std::string describe(sf::Color c);

// Writes an image to "level editor/blueprint.png" inside a fresh temporary folder and makes
// that folder the working directory (the game opens its data relative to it); the real
// assets are linked beside it. Returns the folder.
std::string useBlueprint(const sf::Image& blueprint);
// Builds a blueprint from rows of characters: '#' wall, 'G' goal, 'B' block, 'R' track,
// 'S' start, anything else empty. Rows below the given ones are empty; height 22.
sf::Image blueprintFromRows(const std::vector<std::string>& rows);
// Loads a level from rows (useBlueprint + loadLevel + loadPlayerTextures).
void loadLevelFromRows(const std::vector<std::string>& rows);
// Leaves the title screen the way a player does: Space, then one key release.
void startPlay();

// Tiles laid into an otherwise empty level, starting at (row, column), in blueprint chars.
struct Tiles {
    int row;
    int column;
    std::string text;
};
// Resets the harness, loads a level laid out from pieces, and leaves the title screen on it.
void playOn(const std::vector<Tiles>& layout);
