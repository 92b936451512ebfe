// What the end-to-end tests look for in a screenshot: black outline bars, panel fills over
// the known background, the game's fixed text colours, and pictures from assets/ found by
// their own opaque pixels, so that new art does not break the checks.
#pragma once

#include "game_process.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector2.hpp>

#include <optional>
#include <string>
#include <vector>

// The game's pictures, read from the scratch copy that the game itself reads.
struct Art {
    sf::Image title, background, wall, block, playerRight, playerRightBlock;
    // False, with the reason in `error`, when a picture cannot be read.
    bool load(const std::string& gameFolder, std::string& error);
};

struct Rect {
    int x, y, width, height;
};

// Outline bars, as (x, y, width, height), of the screens' frames.
extern const std::vector<Rect> bigPanelBars;    // the title and pause panel
extern const std::vector<Rect> backToMenuBars;  // the pause screen's button
extern const std::vector<Rect> winPanelBars;    // the win panel
extern const std::vector<Rect> returnLinkBars;  // the win screen's return line
extern const std::vector<Rect> damagePanelBars; // "Bot Damaged!"

// Every pixel of every bar is black, and the lines just outside each bar's thickness are
// not all black, so a bar one pixel off or too thick fails.
bool barsShown(const sf::Image& shot, const std::vector<Rect>& bars, std::string& seen);

// Each point shows `fill` blended over the background picture drawn unscrolled.
bool fillOverBackground(const sf::Image& shot, const Art& art, sf::Color fill,
                        const std::vector<sf::Vector2i>& points, std::string& seen);

// How many pixels inside `area` have exactly this colour.
int countColour(const sf::Image& shot, const Rect& area, sf::Color colour);

// The green of "Press Space to Begin", "You Win!" and of hovered buttons.
extern const sf::Color textGreen;

// Whether the sprite's opaque pixels appear with their top-left corner at (x, y): at least
// `minShare` of them within a small tolerance.
bool spriteAt(const sf::Image& shot, const sf::Image& sprite, int x, int y, double minShare = 0.95);
// The best place for the sprite's top-left corner within `corners` (inclusive ranges).
std::optional<sf::Vector2i> findSprite(const sf::Image& shot, const sf::Image& sprite,
                                       const Rect& corners, double minShare = 0.95);
// Every x at which the sprite appears with its top edge on row y, one per appearance.
std::vector<int> findSpriteInRow(const sf::Image& shot, const sf::Image& sprite, int y,
                                 double minShare = 0.95);

// Whole screens, told apart by what only they draw.
ScreenTest titleScreen(const Art& art);
// The play field, unscrolled and without an overlay: the background shows unchanged where
// every panel would cover it.
ScreenTest playField(const Art& art);
ScreenTest pauseScreen(const Art& art);
ScreenTest winScreen(const Art& art);
ScreenTest damagePanel(const Art& art);
// At least `least` pixels of exactly `colour` inside `area`: text in a fixed colour.
ScreenTest colourShown(sf::Color colour, const Rect& area, int least, const std::string& what);
// The opposite of a test ("no longer shows ...").
ScreenTest absent(ScreenTest test);
