// The levels the bench plays: the shipped blueprint and seeded random ones of any width,
// each written as "level editor/blueprint.png" in its own folder beside a link to assets/,
// so the game started there (or the bench itself) reads it as it reads a player's level.
#pragma once

#include <string>
#include <vector>

struct BenchLevel {
    std::string name;   // "shipped", or the generated level's column count
    std::string folder; // the working directory to play it from
    int columns = 0;
    int walls = 0;
};

// Share of the tiles above the floor that a generated level fills with walls.
constexpr double generatedWallShare = 0.4;
// A generated level has a block and a spike-ball track every this many columns.
constexpr int generatedFeatureSpacing = 40;

// The dense level: this many columns, its walls this share of the tiles, two million walls.
constexpr int denseColumns = 100000;
constexpr double denseWallShare = 0.905;

// The load row's levels: these many columns, their walls this share of the tiles above the
// floor, so even the widest stays within the tiles the game plays.
constexpr double loadWallShare = 0.1;

// A level at the caps: the generated level's floor, a crate and a spike ball every
// generatedFeatureSpacing columns, and walls enough for about this many tiles that are not
// empty, a little within maxLevelTiles.
constexpr long capsTiles = 3900000;

// Writes the shipped level (copied from sourceRoot), one generated level per width and the
// dense level ("2M walls") into fresh folders under root. On failure says why on standard error and
// returns false.
bool prepareLevels(const std::string& root, const std::string& sourceRoot,
                   const std::vector<int>& widths, std::vector<BenchLevel>& levels);
// Writes one generated level per width for the load row, with loadWallShare of walls, into
// fresh folders under root ("load <columns>").
bool prepareLoadLevels(const std::string& root, const std::string& sourceRoot,
                       const std::vector<int>& widths, std::vector<BenchLevel>& levels);
// Writes one level at the caps per width into fresh folders under root ("caps <columns>").
bool prepareCapsLevels(const std::string& root, const std::string& sourceRoot,
                       const std::vector<int>& widths, std::vector<BenchLevel>& levels);
// The flat rows' levels: generated ones of 200 and 40,000 columns, and levels at the caps of
// 1,000,000 and 2,000,000 columns.
bool prepareFlatLevels(const std::string& root, const std::string& sourceRoot,
                       std::vector<BenchLevel>& levels);
