// The live findings: counts of the tiles, ordered places of what must be worded by its first or
// last pixel (starts, stray colours, partly transparent pixels) and, per column, a bit a row for
// each kind of mark, so the view's marks are read from its columns alone.
#include "world/live_check.h"

#include "world/level.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace {

// The kinds of pixel a column keeps a bit a row for.
enum ColumnBit { BitNear, BitOther, BitTranslucent, BitTrack, BitStart, columnBitKinds };
using ColumnBits = std::array<std::uint32_t, columnBitKinds>;

// A place in scan order: the row above the column.
using PlaceKey = std::uint64_t;

PlaceKey keyOf(int column, int row) {
    return (PlaceKey(std::uint32_t(row)) << 32) | std::uint32_t(column);
}

int columnOf(PlaceKey key) {
    return static_cast<int>(key & 0xffffffffu);
}

int rowOf(PlaceKey key) {
    return static_cast<int>(key >> 32);
}

int columns = 0;
int pictureRows = 0;
int wallCount = 0;
int goalCount = 0;
int crateCount = 0;
long trackPixels = 0; // the last column's among them, which play ignores
std::set<PlaceKey> starts;
std::map<PlaceKey, int> translucent; // each one's alpha
// Stray pixels by their red, green and blue.
std::unordered_map<std::uint32_t, std::set<PlaceKey>> strays;
std::vector<ColumnBits> bits;

std::uint32_t rgbOf(sf::Color c) {
    return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

sf::Color colourOfRgb(std::uint32_t rgb) {
    return sf::Color((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

template <typename Places> void note(Places& places, PlaceKey key, bool add) {
    if (add) {
        places.insert(key);
    } else {
        places.erase(key);
    }
}

// Adds a pixel's findings, or takes them away: exactly what adding them put in.
void count(int column, int row, sf::Color pixel, bool add) {
    const PixelReading reading = readBlueprintPixel(pixel);
    const int delta = add ? 1 : -1;
    const PlaceKey key = keyOf(column, row);
    ColumnBits& mine = bits[static_cast<std::size_t>(column)];
    const auto mark = [&](ColumnBit kind) {
        if (add) {
            mine[kind] |= 1u << row;
        } else {
            mine[kind] &= ~(1u << row);
        }
    };
    switch (reading.kind) {
    case BlueprintWall:
        wallCount += delta;
        break;
    case BlueprintGoal:
        goalCount += delta;
        break;
    case BlueprintBlock:
        crateCount += delta;
        break;
    case BlueprintTrack:
        trackPixels += delta;
        mark(BitTrack);
        break;
    case BlueprintStart:
        note(starts, key, add);
        mark(BitStart);
        break;
    default:
        break;
    }
    if (reading.translucent) {
        if (add) {
            translucent[key] = pixel.a;
        } else {
            translucent.erase(key);
        }
        mark(BitTranslucent);
    }
    if (reading.stray) {
        const std::uint32_t rgb = rgbOf(pixel);
        std::set<PlaceKey>& places = strays[rgb];
        note(places, key, add);
        if (places.empty()) {
            strays.erase(rgb);
        }
        mark(reading.near ? BitNear : BitOther);
    }
}

// Places at or right of `column` move by `shift` columns; the order in scan order stays.
std::set<PlaceKey> shifted(const std::set<PlaceKey>& places, int column, int shift) {
    std::set<PlaceKey> moved;
    for (PlaceKey key : places) {
        const int c = columnOf(key);
        moved.insert(moved.end(), c >= column ? keyOf(c + shift, rowOf(key)) : key);
    }
    return moved;
}

void shiftPlaces(int column, int shift) {
    starts = shifted(starts, column, shift);
    for (auto& colour : strays) {
        colour.second = shifted(colour.second, column, shift);
    }
    std::map<PlaceKey, int> moved;
    for (const auto& [key, alpha] : translucent) {
        const int c = columnOf(key);
        moved.emplace_hint(moved.end(), c >= column ? keyOf(c + shift, rowOf(key)) : key, alpha);
    }
    translucent = std::move(moved);
}

bool firstInScanOrder(const StrayColour& a, const StrayColour& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

// The start that counts: the last in scan order.
PlaceKey countingStart() {
    return *starts.rbegin();
}

} // namespace

void startLiveCheck(const RgbaView& picture) {
    columns = static_cast<int>(picture.width);
    pictureRows = static_cast<int>(picture.height);
    wallCount = goalCount = crateCount = 0;
    trackPixels = 0;
    starts.clear();
    translucent.clear();
    strays.clear();
    std::vector<ColumnBits>(static_cast<std::size_t>(columns), ColumnBits{}).swap(bits);
    const int rows = std::min(levelRows, pictureRows);
    for (int row = 0; row < rows; ++row) {
        const unsigned char* p = picture.bytes + std::size_t(row) * picture.width * 4;
        for (int column = 0; column < columns; ++column, p += 4) {
            // Most of a level is the usual white, which holds no finding.
            if ((p[0] & p[1] & p[2] & p[3]) != 0xff) {
                count(column, row, sf::Color(p[0], p[1], p[2], p[3]), true);
            }
        }
    }
}

void liveCheckPixel(int column, int row, sf::Color before, sf::Color after) {
    if (column < 0 || column >= columns || row < 0 || row >= std::min(levelRows, pictureRows) ||
        before == after) {
        return;
    }
    count(column, row, before, false);
    count(column, row, after, true);
}

void liveCheckColumnInserted(int column) {
    if (column < 0 || column > columns) {
        return;
    }
    bits.insert(bits.begin() + column, ColumnBits{});
    ++columns;
    shiftPlaces(column, 1);
}

void liveCheckColumnDeleted(int column) {
    if (column < 0 || column >= columns) {
        return;
    }
    bits.erase(bits.begin() + column);
    --columns;
    shiftPlaces(column + 1, -1);
}

LevelCheck liveCheck() {
    LevelCheck check;
    LevelSummary& s = check.summary;
    s.columns = columns;
    s.pictureRows = pictureRows;
    s.walls = wallCount;
    s.goalTiles = goalCount;
    s.blocks = crateCount;
    s.starts = static_cast<int>(starts.size());
    if (!starts.empty()) {
        s.startColumn = columnOf(countingStart());
        s.startRow = rowOf(countingStart());
    }
    PixelFindings found;
    const std::uint32_t lastColumnTracks = columns > 0 ? bits.back()[BitTrack] : 0;
    for (int row = 0; row < levelRows; ++row) {
        if ((lastColumnTracks >> row) & 1u) {
            found.lastColumnTrackRows.push_back(row);
        }
    }
    s.trackTiles = trackPixels - static_cast<long>(found.lastColumnTrackRows.size());
    for (const auto& [rgb, places] : strays) {
        const sf::Color colour = colourOfRgb(rgb);
        const PlaceKey first = *places.begin();
        const StrayColour stray{colour, static_cast<int>(places.size()), columnOf(first),
                                rowOf(first)};
        (readBlueprintPixel(colour).near ? found.near : found.other).push_back(stray);
    }
    std::sort(found.near.begin(), found.near.end(), firstInScanOrder);
    std::sort(found.other.begin(), found.other.end(), firstInScanOrder);
    if (!translucent.empty()) {
        found.translucent = static_cast<int>(translucent.size());
        found.translucentColumn = columnOf(translucent.begin()->first);
        found.translucentRow = rowOf(translucent.begin()->first);
        found.translucentAlpha = translucent.begin()->second;
    }
    check.problems = levelProblems(s, found);
    return check;
}

std::vector<LiveMark> liveMarks(int firstColumn, int lastColumn) {
    std::vector<LiveMark> marks;
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, columns - 1);
    const PlaceKey counting = starts.empty() ? ~PlaceKey{0} : countingStart();
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const ColumnBits& mine = bits[static_cast<std::size_t>(column)];
        std::uint32_t any = mine[BitNear] | mine[BitOther] | mine[BitTranslucent] | mine[BitStart];
        if (column == columns - 1) {
            any |= mine[BitTrack];
        }
        for (int row = 0; any >> row != 0; ++row) {
            const std::uint32_t bit = 1u << row;
            const auto add = [&](ColumnBit kind, LiveMarkKind as) {
                if (mine[kind] & bit) {
                    marks.push_back({column, row, as});
                }
            };
            add(BitNear, MarkNearColour);
            add(BitOther, MarkOtherColour);
            add(BitTranslucent, MarkTranslucent);
            if (column == columns - 1) {
                add(BitTrack, MarkIgnoredTrack);
            }
            if (keyOf(column, row) != counting) {
                add(BitStart, MarkExtraStart);
            }
        }
    }
    return marks;
}
