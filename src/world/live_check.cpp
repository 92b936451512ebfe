// The live findings: counts of the tiles, and per column a bit a row for each kind of mark, so
// the view's marks are read from its columns alone. What is worded by its first or last pixel in
// scan order (each stray colour, the partly transparent pixels, the starts) keeps a count and
// those two places, not a place per pixel: a picture painted elsewhere that is all stray colours
// costs some 40 bytes a colour and 20 a column, where a tree node a pixel cost gigabytes on the
// widest level. An end pixel painted over leaves a bound (the end lies at or beyond it), and the
// next read of the findings finds the end again in the picture's level rows from the bound on,
// the firsts of all stray colours in one pass that stops once each is found. So an edit, its
// undo and its redo never scan; a read after ends went reads at most the level's rows a few
// times, by the columns and never by the history, and an erased end's next pixel is mostly near.
#include "world/live_check.h"

#include "world/level.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

// The kinds of pixel a column keeps a bit a row for.
enum ColumnBit { BitNear, BitOther, BitTranslucent, BitTrack, BitStart, columnBitKinds };
using ColumnBits = std::array<std::uint32_t, columnBitKinds>;

// A place in scan order: the row above the column, so places compare as the scan meets them.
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

// How many pixels of a kind there are and the first and last of them in scan order. An end
// that is not known is a bound: the first is at or after `first`, the last at or before `last`.
struct Ends {
    PlaceKey first = 0;
    PlaceKey last = 0;
    std::uint32_t count = 0;
    bool firstKnown = false;
    bool lastKnown = false;
};

// One stray colour (its red, green and blue) and its pixels' ends.
struct StrayEnds {
    std::uint32_t rgb = 0;
    Ends ends;
};

RgbaView picture;
int columns = 0;
int pictureRows = 0;
int wallCount = 0;
int goalCount = 0;
int crateCount = 0;
long trackPixels = 0; // the last column's among them, which play ignores
Ends starts;
Ends translucent;
// Every stray colour met since the findings started, in the order met; a colour whose pixels
// all went keeps its entry with a count of 0, as it may come back with an undo.
std::vector<StrayEnds> strays;
// Where each colour stands in `strays`: open addressing on a hash of the colour, each slot the
// entry's index plus one or 0 when free; never less than half free.
std::vector<std::uint32_t> straySlots;
int straySlotBits = 0;
std::vector<ColumnBits> bits;

std::uint32_t rgbOf(sf::Color c) {
    return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

sf::Color colourOfRgb(std::uint32_t rgb) {
    return sf::Color((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

std::size_t slotOf(std::uint32_t rgb) {
    return straySlotBits == 0 ? 0 : (rgb * 0x9e3779b1u) >> (32 - straySlotBits);
}

void placeStraySlot(std::uint32_t index) {
    const std::size_t mask = straySlots.size() - 1;
    std::size_t slot = slotOf(strays[index].rgb);
    while (straySlots[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    straySlots[slot] = index + 1;
}

// The entry of a colour met before, or null.
StrayEnds* foundStray(std::uint32_t rgb) {
    if (straySlots.empty()) {
        return nullptr;
    }
    const std::size_t mask = straySlots.size() - 1;
    for (std::size_t slot = slotOf(rgb); straySlots[slot] != 0; slot = (slot + 1) & mask) {
        if (strays[straySlots[slot] - 1].rgb == rgb) {
            return &strays[straySlots[slot] - 1];
        }
    }
    return nullptr;
}

StrayEnds& strayEndsOf(std::uint32_t rgb) {
    if (StrayEnds* found = foundStray(rgb)) {
        return *found;
    }
    if ((strays.size() + 1) * 2 > straySlots.size()) {
        straySlotBits = std::max(straySlotBits + 1, 4);
        std::vector<std::uint32_t>(std::size_t{1} << straySlotBits, 0).swap(straySlots);
        for (std::uint32_t index = 0; index < strays.size(); ++index) {
            placeStraySlot(index);
        }
    }
    strays.push_back({rgb, Ends{}});
    placeStraySlot(static_cast<std::uint32_t>(strays.size() - 1));
    return strays.back();
}

void addPlace(Ends& ends, PlaceKey key) {
    if (ends.count++ == 0) {
        ends.first = ends.last = key;
        ends.firstKnown = ends.lastKnown = true;
        return;
    }
    // Before a bound or the first, a place is the first: every other one lies beyond it.
    if (key < ends.first) {
        ends.first = key;
        ends.firstKnown = true;
    }
    if (key > ends.last) {
        ends.last = key;
        ends.lastKnown = true;
    }
}

void removePlace(Ends& ends, PlaceKey key) {
    if (--ends.count == 0) {
        ends.firstKnown = ends.lastKnown = false;
        return;
    }
    // The place itself is a bound of the end that went: every other one lies beyond it.
    if (ends.firstKnown && key == ends.first) {
        ends.firstKnown = false;
    }
    if (ends.lastKnown && key == ends.last) {
        ends.lastKnown = false;
    }
    if (ends.count == 1 && ends.firstKnown != ends.lastKnown) {
        if (ends.firstKnown) {
            ends.last = ends.first;
        } else {
            ends.first = ends.last;
        }
        ends.firstKnown = ends.lastKnown = true;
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
    const auto note = [&](Ends& ends) {
        if (add) {
            addPlace(ends, key);
        } else {
            removePlace(ends, key);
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
        note(starts);
        mark(BitStart);
        break;
    default:
        break;
    }
    if (reading.translucent) {
        note(translucent);
        mark(BitTranslucent);
    }
    if (reading.stray) {
        note(strayEndsOf(rgbOf(pixel)).ends);
        mark(reading.near ? BitNear : BitOther);
    }
}

// Places at or right of `column` move by `shift` columns; a bound in a deleted column stays a
// bound, as nothing of its kind was left there.
void shiftPlace(PlaceKey& key, int column, int shift) {
    const int c = columnOf(key);
    if (shift > 0 ? c >= column : c > column) {
        key = keyOf(c + shift, rowOf(key));
    }
}

void shiftEnds(Ends& ends, int column, int shift) {
    if (ends.count > 0) {
        shiftPlace(ends.first, column, shift);
        shiftPlace(ends.last, column, shift);
    }
}

void shiftPlaces(int column, int shift) {
    shiftEnds(starts, column, shift);
    shiftEnds(translucent, column, shift);
    for (StrayEnds& stray : strays) {
        shiftEnds(stray.ends, column, shift);
    }
}

int levelRowsRead() {
    return std::min(levelRows, pictureRows);
}

const unsigned char* pixelAt(int column, int row) {
    return picture.bytes + (std::size_t(row) * picture.width + std::size_t(column)) * 4;
}

// The first place from `from` to `to` in scan order whose pixel `matches`; the picture holds
// every pixel the findings count.
template <typename Match> PlaceKey firstMatch(PlaceKey from, PlaceKey to, Match matches) {
    for (int row = rowOf(from); row <= rowOf(to) && row < levelRowsRead(); ++row) {
        const int end = row == rowOf(to) ? std::min(columnOf(to), columns - 1) : columns - 1;
        int column = row == rowOf(from) ? columnOf(from) : 0;
        for (const unsigned char* p = pixelAt(column, row); column <= end; ++column, p += 4) {
            if (matches(p)) {
                return keyOf(column, row);
            }
        }
    }
    return from; // not reached while the counts hold
}

// The last place from `to` back to `from` in scan order whose pixel `matches`.
template <typename Match> PlaceKey lastMatch(PlaceKey from, PlaceKey to, Match matches) {
    for (int row = std::min(rowOf(to), levelRowsRead() - 1); row >= rowOf(from); --row) {
        const int begin = row == rowOf(from) ? columnOf(from) : 0;
        for (int column = row == rowOf(to) ? std::min(columnOf(to), columns - 1) : columns - 1;
             column >= begin; --column) {
            if (matches(pixelAt(column, row))) {
                return keyOf(column, row);
            }
        }
    }
    return to; // not reached while the counts hold
}

sf::Color colourAt(const unsigned char* p) {
    return sf::Color(p[0], p[1], p[2], p[3]);
}

// Finds the first place again when it went, from its bound on.
template <typename Match> void findFirst(Ends& ends, Match matches) {
    if (ends.count > 0 && !ends.firstKnown) {
        ends.first = firstMatch(ends.first, ends.last, matches);
        ends.firstKnown = true;
    }
}

// Finds the last place again when it went, from its bound back.
template <typename Match> void findLast(Ends& ends, Match matches) {
    if (ends.count > 0 && !ends.lastKnown) {
        ends.last = lastMatch(ends.first, ends.last, matches);
        ends.lastKnown = true;
    }
}

// The start that counts, the last in scan order.
PlaceKey countingStart() {
    findLast(starts,
             [](const unsigned char* p) { return blueprintTileOf(colourAt(p)) == BlueprintStart; });
    return starts.last;
}

// Finds again the first pixel of every stray colour whose first went, in one pass from the
// earliest bound that ends when all are found: a stroke over a picture of many colours may take
// the firsts of hundreds. A filter of the colours sought spares the others a look-up.
void findStrayFirsts() {
    constexpr int filterBits = 16;
    std::vector<std::uint64_t> sought((std::size_t{1} << filterBits) / 64, 0);
    const auto filterBit = [](std::uint32_t rgb) {
        return (rgb * 0x9e3779b1u) >> (32 - filterBits);
    };
    std::size_t pending = 0;
    PlaceKey from = ~PlaceKey{0};
    for (const StrayEnds& stray : strays) {
        if (stray.ends.count > 0 && !stray.ends.firstKnown) {
            ++pending;
            from = std::min(from, stray.ends.first);
            sought[filterBit(stray.rgb) / 64] |= std::uint64_t{1} << (filterBit(stray.rgb) % 64);
        }
    }
    for (int row = pending > 0 ? rowOf(from) : levelRowsRead(); row < levelRowsRead(); ++row) {
        int column = row == rowOf(from) ? std::min(columnOf(from), columns) : 0;
        for (const unsigned char* p = pixelAt(column, row); column < columns; ++column, p += 4) {
            const std::uint32_t rgb = rgbOf(colourAt(p));
            const std::uint32_t bit = filterBit(rgb);
            if (p[3] == 0 || ((sought[bit / 64] >> (bit % 64)) & 1u) == 0) {
                continue;
            }
            // No pixel of a colour lies before its bound, so the first met is the first.
            StrayEnds* stray = foundStray(rgb);
            if (stray != nullptr && stray->ends.count > 0 && !stray->ends.firstKnown) {
                stray->ends.first = keyOf(column, row);
                stray->ends.firstKnown = true;
                if (--pending == 0) {
                    return;
                }
            }
        }
    }
}

bool firstInScanOrder(const StrayColour& a, const StrayColour& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

} // namespace

void startLiveCheck(const RgbaView& view) {
    picture = view;
    columns = static_cast<int>(picture.width);
    pictureRows = static_cast<int>(picture.height);
    wallCount = goalCount = crateCount = 0;
    trackPixels = 0;
    starts = Ends{};
    translucent = Ends{};
    std::vector<StrayEnds>().swap(strays);
    std::vector<std::uint32_t>().swap(straySlots);
    straySlotBits = 0;
    std::vector<ColumnBits>(static_cast<std::size_t>(columns), ColumnBits{}).swap(bits);
    for (int row = 0; row < levelRowsRead(); ++row) {
        const unsigned char* p = pixelAt(0, row);
        for (int column = 0; column < columns; ++column, p += 4) {
            // Most of a level is the usual white, which holds no finding.
            if ((p[0] & p[1] & p[2] & p[3]) != 0xff) {
                count(column, row, colourAt(p), true);
            }
        }
    }
}

void liveCheckPixel(int column, int row, sf::Color before, sf::Color after) {
    if (column < 0 || column >= columns || row < 0 || row >= levelRowsRead() || before == after) {
        return;
    }
    count(column, row, before, false);
    count(column, row, after, true);
}

void liveCheckColumnInserted(int column, const RgbaView& view) {
    if (column < 0 || column > columns) {
        return;
    }
    picture = view;
    bits.insert(bits.begin() + column, ColumnBits{});
    ++columns;
    shiftPlaces(column, 1);
}

void liveCheckColumnDeleted(int column, const RgbaView& view) {
    if (column < 0 || column >= columns) {
        return;
    }
    picture = view;
    bits.erase(bits.begin() + column);
    --columns;
    shiftPlaces(column, -1);
}

LevelCheck liveCheck() {
    std::size_t leftOut = 0;
    return liveCheck(SIZE_MAX, leftOut);
}

// Keeps the first `limit` colours in scan order, sorted; the rest are only counted.
static void keepFirst(std::vector<StrayColour>& colours, std::size_t limit, std::size_t& leftOut) {
    if (colours.size() > limit) {
        std::nth_element(colours.begin(), colours.begin() + static_cast<long>(limit), colours.end(),
                         firstInScanOrder);
        leftOut += colours.size() - limit;
        colours.resize(limit);
    }
    std::sort(colours.begin(), colours.end(), firstInScanOrder);
}

LevelCheck liveCheck(std::size_t colourLimit, std::size_t& leftOut) {
    leftOut = 0;
    findStrayFirsts();
    findFirst(translucent, [](const unsigned char* p) { return p[3] > 0 && p[3] < 255; });
    const PlaceKey counting = countingStart();
    LevelCheck check;
    LevelSummary& s = check.summary;
    s.columns = columns;
    s.pictureRows = pictureRows;
    s.walls = wallCount;
    s.goalTiles = goalCount;
    s.blocks = crateCount;
    s.starts = static_cast<int>(starts.count);
    // The start that counts is the last in scan order.
    if (starts.count > 0) {
        s.startColumn = columnOf(counting);
        s.startRow = rowOf(counting);
    }
    PixelFindings found;
    const std::uint32_t lastColumnTracks = columns > 0 ? bits.back()[BitTrack] : 0;
    for (int row = 0; row < levelRows; ++row) {
        if ((lastColumnTracks >> row) & 1u) {
            found.lastColumnTrackRows.push_back(row);
        }
    }
    s.trackTiles = trackPixels - static_cast<long>(found.lastColumnTrackRows.size());
    for (const StrayEnds& stray : strays) {
        if (stray.ends.count == 0) {
            continue;
        }
        const sf::Color colour = colourOfRgb(stray.rgb);
        const StrayColour worded{colour, static_cast<int>(stray.ends.count),
                                 columnOf(stray.ends.first), rowOf(stray.ends.first)};
        (readBlueprintPixel(colour).near ? found.near : found.other).push_back(worded);
    }
    keepFirst(found.near, colourLimit, leftOut);
    keepFirst(found.other, colourLimit, leftOut);
    if (translucent.count > 0) {
        found.translucent = static_cast<int>(translucent.count);
        found.translucentColumn = columnOf(translucent.first);
        found.translucentRow = rowOf(translucent.first);
        found.translucentAlpha = pixelAt(found.translucentColumn, found.translucentRow)[3];
    }
    check.problems = levelProblems(s, found);
    return check;
}

std::vector<LiveMark> liveMarks(int firstColumn, int lastColumn) {
    std::vector<LiveMark> marks;
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, columns - 1);
    const PlaceKey counting = starts.count == 0 ? ~PlaceKey{0} : countingStart();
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
