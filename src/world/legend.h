// The blueprint's legend: the exact colour of each tile, and the one-character names
// that hand-written levels (tests, the shipped level's painter) use for them.
#pragma once

#include <SFML/Graphics/Color.hpp>

// Tile colours; a pixel means a tile only when all three channels match exactly.
const sf::Color wallColor(0, 0, 0);
const sf::Color goalColor(0, 255, 0);
const sf::Color blockColor(125, 75, 0);
const sf::Color trackColor(255, 0, 0);
const sf::Color startColor(0, 0, 255);
// The usual colour of an empty tile (any colour not in the legend is empty).
const sf::Color emptyColor(255, 255, 255);

// What a blueprint pixel stands for, read the way the game reads it: a fully transparent
// pixel is empty, any other pixel is a tile only on an exact colour match. The numbers are
// part of the tiles' checksum (tileChecksum): they never change.
enum BlueprintTile {
    BlueprintEmpty = 0,
    BlueprintWall = 1,
    BlueprintGoal = 2,
    BlueprintBlock = 3,
    BlueprintTrack = 4,
    BlueprintStart = 5
};

// Inline: it runs once for every pixel of a level, millions of times in a long one.
inline BlueprintTile blueprintTileOf(sf::Color pixel) {
    if (pixel.a == 0) {
        return BlueprintEmpty;
    }
    const auto is = [pixel](sf::Color tile) {
        return pixel.r == tile.r && pixel.g == tile.g && pixel.b == tile.b;
    };
    if (is(wallColor)) {
        return BlueprintWall;
    }
    if (is(goalColor)) {
        return BlueprintGoal;
    }
    if (is(blockColor)) {
        return BlueprintBlock;
    }
    if (is(trackColor)) {
        return BlueprintTrack;
    }
    return is(startColor) ? BlueprintStart : BlueprintEmpty;
}

// The legend's colour of a tile, opaque; the empty tile is white.
inline sf::Color colorOfTile(BlueprintTile tile) {
    switch (tile) {
    case BlueprintWall:
        return wallColor;
    case BlueprintGoal:
        return goalColor;
    case BlueprintBlock:
        return blockColor;
    case BlueprintTrack:
        return trackColor;
    case BlueprintStart:
        return startColor;
    default:
        return emptyColor;
    }
}

// The colour of a level character: '#' wall, 'G' goal, 'B' movable block, 'R' spike-ball
// track, 'S' the bot's start; any other character is empty.
inline sf::Color tileColorOf(char tile) {
    switch (tile) {
    case '#':
        return wallColor;
    case 'G':
        return goalColor;
    case 'B':
        return blockColor;
    case 'R':
        return trackColor;
    case 'S':
        return startColor;
    default:
        return emptyColor;
    }
}

// Whether a character names a tile of the legend or the empty tile '.' (a painter of
// levels refuses any other character rather than guess).
inline bool isLegendChar(char tile) {
    return tile == '#' || tile == 'G' || tile == 'B' || tile == 'R' || tile == 'S' || tile == '.';
}
