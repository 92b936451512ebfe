// The level model: the world records read from the blueprint image, the lists that
// hold them, and the world-wide scroll and start values the rest of the game reads; the
// records are built apart and put in place whole.
#pragma once

#include "world/legend.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The edge of a square tile, in pixels.
constexpr int tileSize = 30;
// The window holds exactly this many rows; the level never scrolls vertically.
constexpr int levelRows = 22;
// Where the blueprint is read from, relative to the working directory.
constexpr const char* blueprintPath = "level editor/blueprint.png";

// A solid square of the level (also used for goal squares).
struct WallTile {
    double x = 0;    // level x of the left edge
    double y = 0;    // level y of the top edge
    int width = 30;  // always one tile
    int height = 30; // always one tile
};
using GoalTile = WallTile;

// Speed of a spike ball along its track, pixels per tick.
constexpr double spikeBallSpeed = 2.5;

// Fastest fall of a block, pixels per tick (as a velocity, downward is negative).
constexpr double blockTerminalVelocity = -15.0;
// velocityY of a block at rest.
constexpr double blockRestVelocity = -1.0;
// velocityY of a block set going by a restart or a put-down: it rises a pixel, then falls.
constexpr double blockLiftVelocity = 1.0;
// fallAcceleration of a block at rest or set going.
constexpr double blockStartAcceleration = 5.0;

// A movable crate that falls under gravity and can be carried by the bot.
struct Block {
    double x = 0;                      // level x of the left edge
    double y = 0;                      // level y of the top edge
    bool carried = false;              // held by the bot: not moved, drawn or solid
    int homeX = 0;                     // x at load; a restart puts the block back here
    int homeY = 0;                     // y at load
    double velocityY = -1.0;           // pixels per tick, up positive; exactly -1 means at rest
    double fallAcceleration = 5.0;     // taken off velocityY on each falling tick
    double fallAccelerationStep = 3.0; // added to fallAcceleration on each falling tick
};

// A spike ball patrolling a horizontal track.
struct SpikeBall {
    double x = 0;         // level x of the ball's left edge
    double y = 0;         // level y of its top edge, the track's row
    int minX = 0;         // level x of the track's first tile
    int maxX = 0;         // level x of the track's last tile
    double velocityX = 0; // pixels per tick, the sign is the direction
    // The ball clock (PlayState::ballClock) at which x and velocityX were last brought up to
    // date: a ball far from the view and from every crate is left to its round trip.
    long long settledAt = 0;
};

// Solid squares, in blueprint scan order.
extern std::vector<WallTile> walls;
// Squares of the goal area, in scan order.
extern std::vector<GoalTile> goalTiles;
// Movable blocks; a block's index is its identity (held in the play state).
extern std::vector<Block>& blocks;
// Spike balls, in the order their tracks closed (held in the play state).
extern std::vector<SpikeBall>& spikeBalls;

// The walls again, by place: levelRows rows of levelWidth / 30 cells, row after row,
// 1 where a wall stands; lookups and drawing find walls here without scanning the list.
extern std::vector<std::uint8_t> wallGrid;

// A block's entry in the block index: the grid column of its left edge, and its index.
struct BlockPlace {
    double column; // floor(x / 30); a whole number, held as a double so no x overflows it
    std::size_t index;
};
// Every block, sorted by column and then by index (see indexBlocks; held in the play state).
extern std::vector<BlockPlace>& blockIndex;

// Horizontal offset of the level on screen: screen x = level x + scrollX (held in the play
// state).
extern int& scrollX;
// The scrollX that shows the start tile at screen x 210.
extern int startScrollX;
// Width of the level in pixels: blueprint width x 30.
extern int levelWidth;
// The bot's start x on screen (always 210 once a start is painted).
extern int playerStartX;
// The bot's start y on screen: one tile above the start pixel's tile.
extern int playerStartY;

// The tiles of the level in play, as one number (see LevelRecords::checksum): a recorded run
// names the level it was played on by it.
extern std::uint64_t levelChecksum;

// A level's records built apart from the ones in play: a load fills these wherever it runs,
// and useLevelRecords puts them in place at once, so the level in play never changes halfway.
struct LevelRecords {
    std::vector<WallTile> walls;
    std::vector<GoalTile> goalTiles;
    std::vector<Block> blocks;
    std::vector<SpikeBall> spikeBalls;
    std::vector<std::uint8_t> wallGrid;
    int levelWidth = 0;
    bool hasStart = false; // a start was placed; the last one placed counts
    int startX = 0;        // level x of the start tile
    int startY = 0;        // level y of the start tile
    // FNV-1a over the blueprint's width and the kind of each of its tiles, row by row, the rows
    // it lacks read as empty: the same tiles give the same number whatever the file.
    std::uint64_t checksum = 0;
};

// Empty records for a blueprint `columns` wide: the grid sized, the checksum begun.
void beginRecords(LevelRecords& records, unsigned columns);
// One byte into the checksum: the kind of each tile of the rows the game reads, in scan
// order. Inline, as it runs for every pixel of a level, millions of times in a long one.
inline void mixIntoChecksum(std::uint64_t& checksum, std::uint8_t byte) {
    constexpr std::uint64_t fnvPrime = 0x100000001b3ULL;
    checksum = (checksum ^ byte) * fnvPrime;
}
// Places a wall, goal, crate or start tile; a track tile waits for placeTrack.
void placeTile(LevelRecords& records, BlueprintTile tile, int column, int row);
// A spike ball patrolling a track from firstColumn to lastColumn of a row.
void placeTrack(LevelRecords& records, int row, int firstColumn, int lastColumn);
// Closes the checksum once `rowsRead` rows went in: the rest of the window's rows are empty.
void finishRecords(LevelRecords& records, int rowsRead);
// Drops the placed tiles, keeping the width and the checksum (a level too large to play).
void dropTiles(LevelRecords& records);
// The records of the empty level of an empty picture.
LevelRecords emptyLevelRecords();
// Makes the records the level in play (they are left empty): the lists, the grid, the width,
// the block index and the checksum, and the start values when a start was placed.
void useLevelRecords(LevelRecords& records);

// Empties the lists, the wall grid and the block index.
void clearLevel();
// Rebuilds blockIndex from the blocks' x, and has every crate and every ball's crates looked
// at afresh in the next tick. Whatever adds or removes blocks or sets them out anew calls it;
// falls change only y, which the index leaves to the lookups.
void indexBlocks();
// Moves one block's entry in blockIndex after its x changed from a place in oldColumn.
void moveBlockInIndex(std::size_t index, double oldColumn);
