// The whole level in one picture, drawn with the game's own pictures the way play shows it
// at the start: background, walls, spike balls on their faintly marked tracks, crates, the
// goal's green and the bot. Composed pixel by pixel on an sf::Image: no window, no OpenGL.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <string>

// The game's pictures a preview is drawn with.
struct PreviewArt {
    sf::Image background;
    sf::Image wall;
    sf::Image block;
    sf::Image enemy;
    sf::Image bot;
};

// A preview is at most this wide; a wider level is scaled down to it, keeping the aspect.
constexpr unsigned maxPreviewWidth = 16384;
// The goal as play draws it over what lies beneath.
const sf::Color previewGoalFill(0, 255, 0, 170);
// The faint mark along a spike ball's track, under the ball.
const sf::Color previewTrackFill(255, 0, 0, 45);

// Reads the pictures from assets/ below the working directory with the safe reader; on
// failure problem holds the line that says which picture and what is wrong with it.
bool loadPreviewArt(PreviewArt& art, std::string& problem);
// The level of the blueprint picture at full size (30 pixels a tile, 660 high), or scaled
// down to maxPreviewWidth.
sf::Image drawPreview(const sf::Image& blueprint, const PreviewArt& art);
