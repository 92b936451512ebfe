// Test-playing the blueprint being edited from a column of the maker's choosing: where the bot
// stands in that column, and the copy of the picture that starts it there; needs no window.
#pragma once

#include "resources/image_file.h"
#include "world/blueprint_edit.h"

#include <SFML/Graphics/Image.hpp>

// The place in `column` whose start pixel stands the bot on the highest wall or crate of the
// column's level rows with two free tiles above it, both inside the level (the wall's row is 2
// or more). A start pixel marks the bot's lower tile: the bot is two tiles tall, its top one
// tile above the start pixel's tile, so its feet rest on the tile below the start pixel. Free
// is what the bot can stand in and the start may be painted on without changing the level:
// empty, or a start (the start moves); a goal or a spike-ball track is not free, as the start
// pixel would take its place, and the bot would win or be hit at once. False when no tile of the
// column has such room, or the column is outside the picture; `start` is then unchanged.
bool columnStandPlace(const RgbaView& picture, int column, TilePlace& start);

// A copy of the picture to play. With `start` given, every start pixel of the level's rows is
// opaque white and the one start is at `start`, so the game starts the bot there and a damage
// brings it back there; null, or a place outside the level's rows of the picture, gives an
// exact copy.
sf::Image testPlayPicture(const RgbaView& picture, const TilePlace* start);
