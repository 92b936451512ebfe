// Blueprints for the bench. A generated level is noise with just enough order for a
// fair play tick: a floor, a clear pocket where the bot starts and stands, blocks and
// spike balls spread evenly along it, and a goal at the far end.
#include "levels.h"

#include "world/legend.h"
#include "world/level.h"

#include <SFML/Graphics/Image.hpp>
#include <cstdio>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

// The start sits where the shipped level has it, so the view starts unscrolled.
constexpr int startColumn = 7;
constexpr int floorRow = levelRows - 1;
// The bot is two tiles tall; the pocket leaves room for it and its first steps.
constexpr int pocketTopRow = floorRow - 4;
// A spike ball patrols this many tiles, a little ahead of its block.
constexpr int trackLength = 6;
constexpr int blockOffset = 10;
constexpr int firstFeatureColumn = 20;
constexpr int goalColumns = 3;

void clearTiles(sf::Image& image, int left, int right, int top, int bottom) {
    for (int x = left; x <= right; ++x) {
        for (int y = top; y <= bottom; ++y) {
            image.setPixel(x, y, emptyColor);
        }
    }
}

sf::Image generateBlueprint(int columns, double wallShare) {
    sf::Image image;
    image.create(columns, levelRows, emptyColor);
    // Seeded by the width: every run of the bench plays the very same levels.
    std::mt19937 noise(static_cast<unsigned>(columns));
    std::bernoulli_distribution wallHere(wallShare);
    for (int y = 0; y < floorRow; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (wallHere(noise)) {
                image.setPixel(x, y, wallColor);
            }
        }
    }
    for (int x = 0; x < columns; ++x) {
        image.setPixel(x, floorRow, wallColor);
    }

    clearTiles(image, startColumn - 2, startColumn + 2, pocketTopRow, floorRow - 1);
    image.setPixel(startColumn, floorRow - 1, startColor);

    // The ball's track runs along the floor; the block stands on the floor behind it, so
    // every ball has a block it could bounce off and every block is at rest.
    const int goalLeft = columns - goalColumns;
    for (int x = firstFeatureColumn; x + blockOffset < goalLeft - 1; x += generatedFeatureSpacing) {
        clearTiles(image, x, x + trackLength - 1, floorRow - 2, floorRow - 2);
        for (int t = 0; t < trackLength; ++t) {
            image.setPixel(x + t, floorRow - 1, trackColor);
        }
        clearTiles(image, x + blockOffset, x + blockOffset, floorRow - 2, floorRow - 2);
        image.setPixel(x + blockOffset, floorRow - 1, blockColor);
    }

    for (int x = goalLeft; x < columns; ++x) {
        for (int y = pocketTopRow; y < floorRow; ++y) {
            image.setPixel(x, y, goalColor);
        }
    }
    return image;
}

int countWalls(const sf::Image& image) {
    int walls = 0;
    for (unsigned x = 0; x < image.getSize().x; ++x) {
        for (unsigned y = 0; y < image.getSize().y; ++y) {
            const sf::Color c = image.getPixel(x, y);
            walls += c.r == wallColor.r && c.g == wallColor.g && c.b == wallColor.b;
        }
    }
    return walls;
}

// A level's folder: its blueprint where the game looks for it, and the game's pictures.
bool makeLevelFolder(const fs::path& folder, const fs::path& sourceRoot) {
    std::error_code error;
    fs::create_directories(folder / "level editor", error);
    if (!error) {
        fs::create_directory_symlink(sourceRoot / "assets", folder / "assets", error);
    }
    if (error) {
        std::fprintf(stderr, "kelvane_bench: cannot prepare %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

bool writeLevel(const std::string& name, const sf::Image& image, const fs::path& root,
                const fs::path& sourceRoot, std::vector<BenchLevel>& levels) {
    const fs::path folder = root / name;
    if (!makeLevelFolder(folder, sourceRoot)) {
        return false;
    }
    const fs::path blueprint = folder / blueprintPath;
    if (!image.saveToFile(blueprint.string())) {
        std::fprintf(stderr, "kelvane_bench: cannot write %s\n", blueprint.c_str());
        return false;
    }
    BenchLevel level;
    level.name = name;
    level.folder = folder.string();
    level.columns = static_cast<int>(image.getSize().x);
    level.walls = countWalls(image);
    levels.push_back(level);
    return true;
}

} // namespace

bool prepareLevels(const std::string& root, const std::string& sourceRoot,
                   const std::vector<int>& widths, std::vector<BenchLevel>& levels) {
    sf::Image shipped;
    const fs::path shippedPath = fs::path(sourceRoot) / blueprintPath;
    if (!shipped.loadFromFile(shippedPath.string())) {
        std::fprintf(stderr, "kelvane_bench: cannot read %s\n", shippedPath.c_str());
        return false;
    }
    if (!writeLevel("shipped", shipped, root, sourceRoot, levels)) {
        return false;
    }
    for (int columns : widths) {
        if (!writeLevel(std::to_string(columns), generateBlueprint(columns, generatedWallShare),
                        root, sourceRoot, levels)) {
            return false;
        }
    }
    return writeLevel("2M walls", generateBlueprint(denseColumns, denseWallShare), root, sourceRoot,
                      levels);
}

bool prepareLoadLevels(const std::string& root, const std::string& sourceRoot,
                       const std::vector<int>& widths, std::vector<BenchLevel>& levels) {
    for (int columns : widths) {
        if (!writeLevel("load " + std::to_string(columns),
                        generateBlueprint(columns, loadWallShare), root, sourceRoot, levels)) {
            return false;
        }
    }
    return true;
}

// The share of the tiles above the floor that brings a level of this width to about capsTiles:
// the floor, the crates and the balls' tracks come first.
static double capsWallShare(int columns) {
    const double features = static_cast<double>(columns / generatedFeatureSpacing) * 7;
    const double walls = static_cast<double>(capsTiles) - columns - features;
    const double share = walls / (static_cast<double>(columns) * (levelRows - 1));
    return share < 0 ? 0 : share > 0.9 ? 0.9 : share;
}

bool prepareCapsLevels(const std::string& root, const std::string& sourceRoot,
                       const std::vector<int>& widths, std::vector<BenchLevel>& levels) {
    for (int columns : widths) {
        if (!writeLevel("caps " + std::to_string(columns),
                        generateBlueprint(columns, capsWallShare(columns)), root, sourceRoot,
                        levels)) {
            return false;
        }
    }
    return true;
}

bool prepareFlatLevels(const std::string& root, const std::string& sourceRoot,
                       std::vector<BenchLevel>& levels) {
    for (int columns : {200, 40000}) {
        if (!writeLevel("flat " + std::to_string(columns),
                        generateBlueprint(columns, generatedWallShare), root, sourceRoot, levels)) {
            return false;
        }
    }
    return prepareCapsLevels(root, sourceRoot, {1000000, 2000000}, levels);
}
