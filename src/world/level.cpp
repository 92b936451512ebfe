// Reading the blueprint: one pixel per tile, its exact colour says what the tile holds.
// Tracks of spike balls are horizontal runs of red pixels, closed by whatever follows.
#include "world/level.h"

#include "resources/image_file.h"
#include "world/legend.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cmath>

std::vector<WallTile> walls;
std::vector<GoalTile> goalTiles;
std::vector<Block> blocks;
std::vector<SpikeBall> spikeBalls;
std::vector<std::uint8_t> wallGrid;
std::vector<BlockPlace> blockIndex;

int scrollX = 0;
int startScrollX = 0;
int levelWidth = 0;
int playerStartX = 0;
int playerStartY = 0;
std::uint64_t levelChecksum = 0;

// What a blueprint colour stands for; alpha plays no part (the caller reads a fully
// transparent pixel as empty first).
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

static void placeTile(TileKind kind, int column, int row, int width) {
    const int x = tileSize * column;
    const int y = tileSize * row;
    if (kind == TileWall) {
        walls.push_back(WallTile{double(x), double(y), tileSize, tileSize});
        wallGrid[std::size_t(row) * std::size_t(width) + std::size_t(column)] = 1;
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
        const sf::Color pixel = image.getPixel(column, row);
        const TileKind kind = pixel.a == 0 ? TileEmpty : classifyPixel(pixel);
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
        placeTile(kind, column, row, width);
        if (runOpen) {
            closeTrack(runStart, tileSize * (column - 1), row);
            runOpen = false;
        }
    }
}

static void mixIntoChecksum(std::uint64_t& hash, std::uint8_t byte) {
    constexpr std::uint64_t fnvPrime = 0x100000001b3ULL;
    hash = (hash ^ byte) * fnvPrime;
}

std::uint64_t tileChecksum(const sf::Image& image) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const unsigned width = image.getSize().x;
    for (int shift = 0; shift < 32; shift += 8) {
        mixIntoChecksum(hash, static_cast<std::uint8_t>(width >> shift));
    }
    const int rows = std::min(levelRows, static_cast<int>(image.getSize().y));
    for (int row = 0; row < levelRows; ++row) {
        for (unsigned column = 0; column < width; ++column) {
            TileKind kind = TileEmpty;
            if (row < rows) {
                const sf::Color pixel = image.getPixel(column, row);
                kind = pixel.a == 0 ? TileEmpty : classifyPixel(pixel);
            }
            mixIntoChecksum(hash, static_cast<std::uint8_t>(kind));
        }
    }
    return hash;
}

void clearLevel() {
    walls.clear();
    goalTiles.clear();
    blocks.clear();
    spikeBalls.clear();
    wallGrid.clear();
    blockIndex.clear();
}

void scanBlueprint(const sf::Image& image) {
    clearLevel();
    levelWidth = static_cast<int>(image.getSize().x) * tileSize;
    wallGrid.assign(std::size_t(levelRows) * image.getSize().x, 0);

    // A blueprint shorter than the window reads only the rows it has.
    const int rows = std::min(levelRows, static_cast<int>(image.getSize().y));
    for (int row = 0; row < rows && image.getSize().x > 0; ++row) {
        scanRow(image, row);
    }
    indexBlocks();
    levelChecksum = tileChecksum(image);
}

void indexBlocks() {
    blockIndex.clear();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blockIndex.push_back(BlockPlace{std::floor(blocks[i].x / tileSize), i});
    }
    std::sort(blockIndex.begin(), blockIndex.end(), [](const BlockPlace& a, const BlockPlace& b) {
        return a.column < b.column || (a.column == b.column && a.index < b.index);
    });
}

void loadBlueprint(const std::string& path) {
    // A missing blueprint leaves an empty image: an empty level, and the game goes on.
    sf::Image image;
    loadPicture(path, image);
    scanBlueprint(image);
}
