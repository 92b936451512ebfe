// Building the level's records: one pixel per tile, its exact colour says what the tile holds;
// tracks of spike balls are horizontal runs of red pixels, found by the blueprint's reader
// (level_check.h), which feeds every pixel here in one pass.
#include "world/level.h"

#include "common/large_pages.h"
#include "world/ball_tracks.h"
#include "world/level_check.h"
#include "world/play_state.h"

#include <algorithm>
#include <cmath>

std::vector<WallTile> walls;
std::vector<GoalTile> goalTiles;
std::vector<Block>& blocks = playState.blocks;
std::vector<SpikeBall>& spikeBalls = playState.spikeBalls;
std::vector<std::uint8_t> wallGrid;
std::vector<BlockPlace>& blockIndex = playState.blockIndex;

int& scrollX = playState.scrollX;
int startScrollX = 0;
int levelWidth = 0;
int playerStartX = 0;
int playerStartY = 0;
std::uint64_t levelChecksum = 0;

void beginRecords(LevelRecords& records, unsigned columns) {
    records = LevelRecords();
    records.levelWidth = static_cast<int>(columns) * tileSize;
    const std::size_t tiles = std::size_t(levelRows) * columns;
    records.wallGrid.reserve(tiles);
    preferLargePages(records.wallGrid.data(), tiles);
    records.wallGrid.assign(tiles, 0);
    // Room for every wall the level can place (a level too large to play stops placing within
    // a row of the cap): a long level's millions of walls are then never copied as the list
    // grows, and pages it leaves unused are never touched.
    records.walls.reserve(std::min(tiles, std::size_t(maxLevelTiles) + columns));
    preferLargePages(records.walls.data(), records.walls.capacity() * sizeof(WallTile));
    records.checksum = 0xcbf29ce484222325ULL;
    for (int shift = 0; shift < 32; shift += 8) {
        mixIntoChecksum(records.checksum, std::uint8_t(columns >> shift));
    }
}

void placeTile(LevelRecords& records, BlueprintTile tile, int column, int row) {
    const int x = tileSize * column;
    const int y = tileSize * row;
    if (tile == BlueprintWall) {
        records.walls.push_back(WallTile{double(x), double(y), tileSize, tileSize});
        const std::size_t columns = records.wallGrid.size() / levelRows;
        records.wallGrid[std::size_t(row) * columns + std::size_t(column)] = 1;
    } else if (tile == BlueprintGoal) {
        records.goalTiles.push_back(GoalTile{double(x), double(y), tileSize, tileSize});
    } else if (tile == BlueprintBlock) {
        Block block;
        block.x = x;
        block.y = y;
        block.homeX = x;
        block.homeY = y;
        records.blocks.push_back(block);
    } else if (tile == BlueprintStart) {
        records.hasStart = true;
        records.startX = x;
        records.startY = y;
    }
}

void placeTrack(LevelRecords& records, int row, int firstColumn, int lastColumn) {
    SpikeBall ball;
    ball.x = tileSize * firstColumn;
    ball.minX = tileSize * firstColumn;
    ball.maxX = tileSize * lastColumn;
    ball.y = tileSize * row;
    ball.velocityX = spikeBallSpeed;
    records.spikeBalls.push_back(ball);
}

void finishRecords(LevelRecords& records, int rowsRead) {
    const std::size_t columns = records.wallGrid.size() / levelRows;
    for (int row = std::max(rowsRead, 0); row < levelRows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            mixIntoChecksum(records.checksum, BlueprintEmpty);
        }
    }
}

void dropTiles(LevelRecords& records) {
    // Swapped with empty lists, so their memory goes at once.
    std::vector<WallTile>().swap(records.walls);
    std::vector<GoalTile>().swap(records.goalTiles);
    std::vector<Block>().swap(records.blocks);
    std::vector<SpikeBall>().swap(records.spikeBalls);
    std::fill(records.wallGrid.begin(), records.wallGrid.end(), 0);
    records.hasStart = false;
}

LevelRecords emptyLevelRecords() {
    LevelRecords records;
    beginRecords(records, 0);
    finishRecords(records, 0);
    return records;
}

void useLevelRecords(LevelRecords& records) {
    walls.swap(records.walls);
    goalTiles.swap(records.goalTiles);
    blocks.swap(records.blocks);
    spikeBalls.swap(records.spikeBalls);
    wallGrid.swap(records.wallGrid);
    levelWidth = records.levelWidth;
    levelChecksum = records.checksum;
    if (records.hasStart) {
        scrollX = startScrollX = 210 - records.startX;
        playerStartX = 210;
        playerStartY = records.startY - tileSize;
    }
    // The old level's records go with the records now.
    records = LevelRecords();
    playState.ballClock = 0;
    indexSpikeBalls();
    indexBlocks();
}

void clearLevel() {
    walls.clear();
    goalTiles.clear();
    blocks.clear();
    spikeBalls.clear();
    wallGrid.clear();
    blockIndex.clear();
    indexSpikeBalls();
}

static bool placeBefore(const BlockPlace& a, const BlockPlace& b) {
    return a.column < b.column || (a.column == b.column && a.index < b.index);
}

void indexBlocks() {
    blockIndex.clear();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blockIndex.push_back(BlockPlace{std::floor(blocks[i].x / tileSize), i});
    }
    std::sort(blockIndex.begin(), blockIndex.end(), placeBefore);
    playState.allBlocksWake = true;
    playState.allBallsRebind = true;
}

void moveBlockInIndex(std::size_t index, double oldColumn) {
    const auto old = std::lower_bound(blockIndex.begin(), blockIndex.end(),
                                      BlockPlace{oldColumn, index}, placeBefore);
    if (old == blockIndex.end() || old->index != index) {
        indexBlocks(); // not where it was said to be: the whole index is made again
        return;
    }
    blockIndex.erase(old);
    const BlockPlace place{std::floor(blocks[index].x / tileSize), index};
    blockIndex.insert(std::lower_bound(blockIndex.begin(), blockIndex.end(), place, placeBefore),
                      place);
}
