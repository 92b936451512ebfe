// Test harness: plays the real game logic tick by tick through the scripted devices,
// loads small fixture levels from scratch folders, and sees what was drawn, either as
// the list of drawing descriptions or as pixels read back from the real window.
#pragma once

// Every test plays through the scripted devices and the headless driver.
#include "app/input/devices.h"
#include "app/input/script.h"
#include "app/loop/headless.h"
#include "common/render.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every description drawn since recording began (see recordDrawing).
extern std::vector<DrawItem> drawnItems;

// Opens the real window once for the whole test program (under Xvfb) and starts the game
// fresh as every program does, with the scripted devices, drawing into the window, on an
// empty level (title screen).
void resetHarness();
// The same fresh state with no window at all: drawing goes nowhere, no display is needed.
void resetWithoutWindow();
// From now on drawing is recorded into drawnItems (cleared here) instead of drawn.
void recordDrawing();
// The recorded descriptions of one kind, or of pictures with one key.
std::vector<DrawItem> drawnPictures(const std::string& key);
std::vector<DrawItem> drawnTexts(const std::string& text);
// The keys of every picture recorded, in drawing order.
std::vector<std::string> drawnKeys();
// One description in a line a table can spell out, with the fields its kind uses:
//   picture: `block (1080, 600) (255, 255, 255, 255)`
//   rect:    `rect (150, 60) 900x500 (100, 100, 100, 100)`
//   text:    `"Instructions" (600, 200) size 32 align 1 (0, 0, 0, 255)`
std::string describe(const DrawItem& item);
// The descriptions of the recorded items from index `first` on.
std::vector<std::string> describeDrawn(std::size_t first = 0);

// The window's current back buffer, as drawn by the last ticks.
sf::Image captureWindow();
// Whether two colours are within tolerance per channel (software GL blends may round).
bool near(sf::Color a, sf::Color b, int tolerance = 2);
std::string describe(sf::Color c);

// Writes an image to "level editor/blueprint.png" inside a fresh scratch folder under the
// system's temporary directory and makes that folder the working directory (the game
// opens its data relative to it); the real assets are linked beside it. The folder is
// removed at the next reset and when the test program ends, pass or fail. Returns it.
std::string useBlueprint(const sf::Image& blueprint);
// Builds a blueprint from rows of level characters (world/legend.h). Rows below the
// given ones are empty; height 22.
sf::Image blueprintFromRows(const std::vector<std::string>& rows);
// The rows of a level whose last two rows are these (the bot's and the floor's), the rest
// empty.
std::vector<std::string> rowsOnFloor(const std::string& feet, const std::string& floor);
// Loads a level from rows (useBlueprint, loadLevel) and puts the bot at its start.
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
