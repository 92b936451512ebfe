// Reading the blueprint: one pixel per tile, its exact colour says what the tile holds.
// Tracks of spike balls are horizontal runs of red pixels, closed by whatever follows.
#include "world/level.h"

#include "resources/image_file.h"
#include "world/legend.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>

std::vector<WallTile> walls;
std::vector<GoalTile> goalTiles;
std::vector<Block> blocks;
std::vector<SpikeBall> spikeBalls;

int scrollX = 0;
int startScrollX = 0;
int levelWidth = 0;
int playerStartX = 0;
int playerStartY = 0;

// What a blueprint colour stands for; alpha plays no part.
enum TileKind { TileEmpty, TileWall, TileGoal, TileBlock, TileTrack, TileStart };

static bool sameColor(sf::Color a, sf::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

static TileKind classifyPixel(sf::Color c) {
    if (sameColor(c, wallColor)) {
        return TileWall;
    }
    if (sameColor(c, goalColor)) {
        return TileGoal;
    }
    if (sameColor(c, blockColor)) {
        return TileBlock;
    }
    if (sameColor(c, trackColor)) {
        return TileTrack;
    }
    if (sameColor(c, startColor)) {
        return TileStart;
    }
    return TileEmpty;
}

static void closeTrack(int startX, int endX, int row) {
    SpikeBall ball;
    ball.x = startX;
    ball.minX = startX;
    ball.maxX = endX;
    ball.y = tileSize * row;
    ball.velocityX = spikeBallSpeed;
    spikeBalls.push_back(ball);
}

static void placeTile(TileKind kind, int column, int row) {
    const int x = tileSize * column;
    const int y = tileSize * row;
    if (kind == TileWall) {
        walls.push_back(WallTile{double(x), double(y), tileSize, tileSize});
    } else if (kind == TileGoal) {
        goalTiles.push_back(GoalTile{double(x), double(y), tileSize, tileSize});
    } else if (kind == TileBlock) {
        Block block;
        block.x = x;
        block.y = y;
        block.homeX = x;
        block.homeY = y;
        blocks.push_back(block);
    } else if (kind == TileStart) {
        scrollX = 210 - x;
        startScrollX = 210 - x;
        playerStartX = 210;
        playerStartY = y - tileSize;
    }
}

static void scanRow(const sf::Image& image, int row) {
    const int width = static_cast<int>(image.getSize().x);
    bool runOpen = false;
    int runStart = 0;
    for (int column = 0; column < width; ++column) {
        const TileKind kind = classifyPixel(image.getPixel(column, row));
        if (kind == TileTrack) {
            if (!runOpen) {
                runOpen = true;
                runStart = tileSize * column;
            }
            // A track never reaches into the last column.
            if (column == width - 2) {
                closeTrack(runStart, tileSize * column, row);
                runOpen = false;
            }
            continue;
        }
        placeTile(kind, column, row);
        if (runOpen) {
            closeTrack(runStart, tileSize * (column - 1), row);
            runOpen = false;
        }
    }
}

void scanBlueprint(const sf::Image& image) {
    walls.clear();
    goalTiles.clear();
    blocks.clear();
    spikeBalls.clear();

    levelWidth = static_cast<int>(image.getSize().x) * tileSize;

    // A blueprint shorter than the window reads only the rows it has.
    const int rows = std::min(levelRows, static_cast<int>(image.getSize().y));
    for (int row = 0; row < rows && image.getSize().x > 0; ++row) {
        scanRow(image, row);
    }
}

void loadBlueprint(const std::string& path) {
    // A missing or refused blueprint leaves an empty image: an empty level, and the game
    // goes on (the refusal is said on standard error).
    sf::Image image;
    loadPicture(path, image);
    scanBlueprint(image);
}
