// The whole level in one picture (a very long one in strips), drawn with the game's own
// pictures the way play shows it at the start: background, walls, spike balls on their
// faintly marked tracks, crates, the goal's green and the bot, and each tile the level check
// finds fault with marked in magenta. Composed pixel by pixel on an sf::Image: no window.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <cstdint>
#include <string>
#include <vector>

// The game's pictures a preview is drawn with.
struct PreviewArt {
    sf::Image background;
    sf::Image wall;
    sf::Image block;
    sf::Image enemy;
    sf::Image bot;
};

// A preview picture is at most this wide. A level that fits is drawn at the largest whole
// number of pixels a tile (at most 30) that fits; a longer one at a pixel a tile, in strips
// of this many columns.
constexpr unsigned maxPreviewWidth = 16384;
// The goal as play draws it over what lies beneath.
const sf::Color previewGoalFill(0, 255, 0, 170);
// The faint mark along a spike ball's track, under the ball.
const sf::Color previewTrackFill(255, 0, 0, 45);
// A tile the check finds fault with (see pixelHasProblem) is framed in this colour, over all
// else, so the picture alone shows where to look; no tile colour or picture comes near it.
const sf::Color previewProblemMark(255, 0, 255);
// A tile drawn with fewer pixels than this is filled with the mark instead: a frame would
// leave next to nothing inside it.
constexpr int smallestFramedTile = 6;

// A level read for its preview: what play draws on each tile at the start, and where the
// bot stands. Read once, drawn into as many pictures as the level needs.
struct PreviewScene {
    int columns = 0;
    std::vector<std::uint8_t> layers; // each tile's layers, levelRows rows of columns
    int botX = 0;                     // level pixels of the bot's top-left corner
    int botY = 0;
};

// Reads the pictures from assets/ below the working directory with the safe reader; on
// failure problem holds the line that says which picture and what is wrong with it.
bool loadPreviewArt(PreviewArt& art, std::string& problem);
// The scene of a blueprint picture.
PreviewScene previewSceneOf(const sf::Image& blueprint);
// The pixels a tile is drawn with in the preview of a level this many columns long: 30 up
// to 546 columns, fewer as the level grows, 1 from 16,384 columns on.
int previewTileSize(int columns);
// How many pictures that preview takes: one, or a strip for each maxPreviewWidth columns
// (the last holds what is left).
int previewPictureCount(int columns);
// Picture `index` (from 0) of the preview, previewTileSize pixels a tile, 22 tiles high.
sf::Image drawPreviewPicture(const PreviewScene& scene, const PreviewArt& art, int index);
