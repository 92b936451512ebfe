// Reading a blueprint: one pass over the rows the game reads counts tiles and tracks, builds
// the level's records and checksum as it goes, and gathers stray colours by colour so a sloppy
// brush stroke gives one line rather than hundreds.
#include "world/level_check.h"

#include "resources/image_file.h"
#include "world/legend.h"
#include "world/level.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <unordered_map>

namespace {

// Reads a blueprint picture in one pass over its first rows (at most 22); readRow sorts each pixel
// by readBlueprintPixel and fills a LevelSummary with counts, the counted start and the tracks.
// The same pass fills PixelFindings with stray colours, grouped by exact colour, and with partly
// transparent pixels and tracks in the last column. When records are asked for, it also places
// tiles and mixes every pixel's kind into the checksum. levelProblems then turns the summary and
// findings into problem lines in a fixed order: rows, size, start and goal, then pixels. A fatal
// line makes isPlayable false.
bool sameRgb(sf::Color a, sf::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A tile colour and the words a painter knows it by.
struct Tile {
    BlueprintTile kind;
    sf::Color colour;
    const char* name;
    const char* meaning;
};

// Order matters: nearestTile returns the first entry within reach, so a colour near two tile
// colours is matched to the one listed earlier.
const Tile legend[] = {
    {BlueprintWall, wallColor, "black", "a wall"},
    {BlueprintGoal, goalColor, "green", "the goal"},
    {BlueprintBlock, blockColor, "brown", "a crate"},
    {BlueprintTrack, trackColor, "red", "a spike-ball track"},
    {BlueprintStart, startColor, "blue", "the start"},
};

// Each channel difference is taken as int, so (3, 250, 2) against green gives 3, 5 and 2, with no
// byte wraparound; every channel must be within nearColourReach, and null means no tile colour is
// near.
const Tile* nearestTile(sf::Color pixel) {
    for (const Tile& tile : legend) {
        if (std::abs(pixel.r - tile.colour.r) <= nearColourReach &&
            std::abs(pixel.g - tile.colour.g) <= nearColourReach &&
            std::abs(pixel.b - tile.colour.b) <= nearColourReach) {
            return &tile;
        }
    }
    return nullptr;
}

// Only partial alpha counts: 0 is read as empty and 255 is plain opaque, so neither is reported.
bool isTranslucent(sf::Color pixel) {
    return pixel.a > 0 && pixel.a < 255;
}

// A pixel of no tile that is neither see-through nor the usual empty white: a stray colour.
bool isStray(sf::Color pixel, BlueprintTile kind) {
    // For example (0, 250, 0) misses green by one channel, reads as empty, and is a stray; white
    // and fully transparent pixels are the usual empty and are never reported.
    return kind == BlueprintEmpty && pixel.a != 0 && !sameRgb(pixel, emptyColor);
}

std::string rgbText(sf::Color c) {
    // The longest text, "(255, 255, 255) #FFFFFF", is 23 characters plus the terminator, well
    // within 40.
    char text[40];
    std::snprintf(text, sizeof text, "(%d, %d, %d) #%02X%02X%02X", c.r, c.g, c.b, c.r, c.g, c.b);
    return text;
}

std::string place(int column, int row) {
    return "column " + std::to_string(column) + ", row " + std::to_string(row);
}

// "at column 3, row 0", or "at column 3, row 0 and 4 more pixels".
std::string where(int column, int row, int count) {
    std::string text = "at " + place(column, row);
    // The count includes the pixel named, so 5 pixels of one colour read "at column 3, row 0 and 4
    // more pixels".
    if (count == 2) {
        text += " and 1 more pixel";
    } else if (count > 2) {
        text += " and " + std::to_string(count - 1) + " more pixels";
    }
    return text;
}

// Where each stray colour stands in its list, by its red, green and blue.
using StrayIndex = std::unordered_map<std::uint32_t, std::size_t>;

void noteStray(std::vector<StrayColour>& list, StrayIndex& index, sf::Color colour, int column,
               int row) {
    // Red, green and blue packed into 24 bits, e.g. (0, 250, 0) gives 0x00FA00; alpha is left out,
    // so one colour at different alphas is grouped as one stray.
    const std::uint32_t key = (std::uint32_t(colour.r) << 16) | (colour.g << 8) | colour.b;
    const auto found = index.find(key);
    if (found == index.end()) {
        // A new colour keeps the place of its first pixel in scan order, and later pixels of that
        // colour only raise its count; the stored colour drops alpha.
        index.emplace(key, list.size());
        list.push_back({sf::Color(colour.r, colour.g, colour.b), 1, column, row});
    } else {
        ++list[found->second].count;
    }
}

// The line that counts what a list leaves out: "and 1 more problem", "and 7 more problems".
std::string andMore(std::size_t more, const char* one, const char* many) {
    return "and " + std::to_string(more) + " more " + (more == 1 ? one : many);
}

using Problems = std::vector<LevelProblem>;

void addProblem(Problems& problems, bool fatal, const std::string& text) {
    problems.push_back({fatal, text});
}

void checkRows(Problems& check, const LevelSummary& s) {
    const int rows = s.pictureRows;
    // For example 20 rows gives "only 20 rows: a level is 22 rows high, rows 20 to 21 are empty";
    // not fatal, as the missing rows read as empty.
    if (rows < levelRows) {
        const std::string empty = rows == levelRows - 1
                                      ? "row 21 is empty"
                                      : "rows " + std::to_string(rows) + " to 21 are empty";
        addProblem(check, false,
                   "only " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
                       ": a level is 22 rows high, " + empty);
    } else if (rows > levelRows) {
        // For example 25 rows gives "rows 22 to 24 are ignored"; the pass never reads them.
        const std::string ignored = rows == levelRows + 1
                                        ? "row 22 is ignored"
                                        : "rows 22 to " + std::to_string(rows - 1) + " are ignored";
        addProblem(check, false,
                   std::to_string(rows) + " rows: a level is 22 rows high, " + ignored);
    }
}

long tilesOf(const LevelSummary& s) {
    // Summed as long so millions of walls and tracks cannot overflow an int; empty pixels are not
    // tiles.
    return long(s.walls) + s.goalTiles + s.blocks + s.starts + s.trackTiles;
}

void checkSize(Problems& check, const LevelSummary& s) {
    // Both checks are fatal, and both can be reported for the same picture.
    if (tilesOf(s) > maxLevelTiles) {
        addProblem(check, true,
                   std::to_string(tilesOf(s)) +
                       " tiles that are not empty: too large to play (at "
                       "most " +
                       std::to_string(maxLevelTiles) + "), the level is left empty");
    }
    if (s.blocks > maxLevelCrates) {
        addProblem(check, true,
                   std::to_string(s.blocks) + " crates: too many to play (at most " +
                       std::to_string(maxLevelCrates) + "), the level is left empty");
    }
}

void checkStartAndGoal(Problems& check, const LevelSummary& s) {
    // No start is fatal. With several starts, readRow overwrites startColumn and startRow at each
    // one, so the last in scan order is named, the same one placeTile keeps.
    if (s.starts == 0) {
        addProblem(check, true,
                   "no start (blue " + rgbText(startColor) +
                       "): the bot appears at the window's top-left corner");
    } else if (s.starts > 1) {
        addProblem(check, false,
                   std::to_string(s.starts) + " starts: the last in scan order counts, at " +
                       place(s.startColumn, s.startRow));
    }
    if (s.goalTiles == 0) {
        addProblem(check, true,
                   "no goal (green " + rgbText(goalColor) + "): the level cannot be won");
    }
}

// What one pass over the pixels gathers beyond the summary, and where its stray colours stand.
struct PassFindings {
    PixelFindings pixels;
    StrayIndex nearIndex;
    StrayIndex otherIndex;
};

// Where a pass builds the level's records, and whether it still places tiles in them.
struct PassRecords {
    LevelRecords* records = nullptr;
    bool placing = false;
};

// A track's end: counted, and placed when the records are being built.
void closeTrack(LevelSummary& s, PassRecords& out, int row, int first, int last) {
    // The run is listed in the summary even after placing stops, so describeLevel and the tile
    // count still see it.
    s.tracks.push_back({row, first, last});
    s.trackTiles += last - first + 1;
    if (out.placing) {
        placeTrack(*out.records, row, first, last);
    }
}

// One row of the pass. Tracks close exactly where the game's rules want them: at the first
// other pixel, or in the second-to-last column, as a track never reaches into the last one.
void readRow(const unsigned char* pixels, int row, LevelSummary& s, PassFindings& found,
             PassRecords& out) {
    // A negative runStart means no track run is open in this row.
    int runStart = -1;
    for (int column = 0; column < s.columns; ++column, pixels += 4) {
        const sf::Color pixel(pixels[0], pixels[1], pixels[2], pixels[3]);
        const PixelReading reading = readBlueprintPixel(pixel);
        const BlueprintTile kind = reading.kind;
        // Mixed before any other test, so every pixel of every row read adds exactly one byte,
        // tracks and strays included.
        if (out.records != nullptr) {
            mixIntoChecksum(out.records->checksum, kind);
        }
        PixelFindings& f = found.pixels;
        // The post-increment counts every translucent pixel but keeps the place and alpha of only
        // the first.
        if (reading.translucent && f.translucent++ == 0) {
            f.translucentColumn = column;
            f.translucentRow = row;
            f.translucentAlpha = pixel.a;
        }
        if (kind == BlueprintTrack) {
            // Trace with 5 columns and red at columns 2, 3 and 4: column 2 opens a run, column 3
            // (columns - 2) closes it as 2 to 3, and column 4 is only noted as a last-column
            // track.
            if (column == s.columns - 1) {
                f.lastColumnTrackRows.push_back(row);
            } else if (runStart < 0) {
                runStart = column;
            }
            // Closing here means no run is still open when the row ends, so nothing after the loop
            // has to close one; with one column this test never matches.
            if (column == s.columns - 2) {
                closeTrack(s, out, row, runStart, column);
                runStart = -1;
            }
            continue;
        }
        // Any other pixel ends an open run at the column before it.
        if (runStart >= 0) {
            closeTrack(s, out, row, runStart, column - 1);
            runStart = -1;
        }
        // A near colour is reported as near rather than as another colour; both read as empty and
        // are not counted.
        if (kind == BlueprintEmpty) {
            if (reading.near) {
                noteStray(f.near, found.nearIndex, pixel, column, row);
            } else if (reading.stray) {
                noteStray(f.other, found.otherIndex, pixel, column, row);
            }
            continue;
        }
        if (kind == BlueprintWall) {
            ++s.walls;
        } else if (kind == BlueprintGoal) {
            ++s.goalTiles;
        } else if (kind == BlueprintBlock) {
            ++s.blocks;
        } else {
            // Only the start is left here, since track and empty pixels were handled above.
            ++s.starts;
            s.startColumn = column;
            s.startRow = row;
        }
        // Counting goes on after placing stops, so the summary stays complete for a level too
        // large to play.
        if (out.placing) {
            placeTile(*out.records, kind, column, row);
        }
    }
}

// The problem lines of the pixels, after those of the size, the start and the goal.
void addPixelProblems(Problems& check, const PixelFindings& found, int lastColumn) {
    // meant is never null here: a colour went into the near list only when nearestTile found a
    // tile.
    for (const StrayColour& stray : found.near) {
        const Tile* meant = nearestTile(stray.colour);
        addProblem(check, false,
                   "near colour " + rgbText(stray.colour) + " " +
                       where(stray.column, stray.row, stray.count) + ": probably meant " +
                       meant->name + " " + rgbText(meant->colour) + ", " + meant->meaning +
                       "; read as empty");
    }
    for (const StrayColour& stray : found.other) {
        addProblem(check, false,
                   "other colour " + rgbText(stray.colour) + " " +
                       where(stray.column, stray.row, stray.count) +
                       ": not a tile colour, read as empty");
    }
    // All translucent pixels make one line, naming the first and how many more.
    if (found.translucent > 0) {
        addProblem(check, false,
                   "partly transparent pixel (alpha " + std::to_string(found.translucentAlpha) +
                       ") " +
                       where(found.translucentColumn, found.translucentRow, found.translucent) +
                       ": transparency is ignored, read by colour alone");
    }
    // One line per row whose last column is red.
    for (int row : found.lastColumnTrackRows) {
        addProblem(check, false,
                   "spike-ball track at " + place(lastColumn, row) +
                       " is in the last column: ignored (a track never reaches into the last "
                       "column)");
    }
}

} // namespace

// near implies stray, so a near pixel is always read as empty.
PixelReading readBlueprintPixel(sf::Color pixel) {
    PixelReading reading;
    reading.kind = blueprintTileOf(pixel);
    reading.translucent = isTranslucent(pixel);
    reading.stray = isStray(pixel, reading.kind);
    reading.near = reading.stray && nearestTile(pixel) != nullptr;
    return reading;
}

BlueprintTile nearTileOf(sf::Color pixel) {
    const Tile* tile = readBlueprintPixel(pixel).near ? nearestTile(pixel) : nullptr;
    return tile != nullptr ? tile->kind : BlueprintEmpty;
}

std::vector<LevelProblem> levelProblems(const LevelSummary& summary, const PixelFindings& found) {
    Problems problems;
    // The order here is the order of the lines, and problemLines cuts from the end.
    checkRows(problems, summary);
    checkSize(problems, summary);
    checkStartAndGoal(problems, summary);
    addPixelProblems(problems, found, summary.columns - 1);
    return problems;
}

bool readBlueprint(const RgbaView& picture, LevelCheck& check, LevelRecords* records,
                   const std::atomic<bool>* stop) {
    // Starts from a clear check, so nothing from a previous reading is left over.
    check = LevelCheck();
    LevelSummary& s = check.summary;
    s.columns = static_cast<int>(picture.width);
    s.pictureRows = static_cast<int>(picture.height);
    PassRecords out{records, records != nullptr};
    if (records != nullptr) {
        beginRecords(*records, picture.width);
    }
    PassFindings found;
    // Rows past 22 are never read; a shorter picture's missing rows are mixed in as empty by
    // finishRecords.
    const int rows = std::min(levelRows, s.pictureRows);
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    for (int row = 0; row < rows; ++row) {
        // Checked once per row; a stop returns false with the check and records half filled, and
        // the caller must not use them.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            return false;
        }
        readRow(picture.bytes + rowBytes * std::size_t(row), row, s, found, out);
        // A level too large to play is never played: its tiles go as soon as that is known,
        // so a hostile picture cannot fill the memory with them. The checksum goes on.
        if (out.placing && tooLargeToPlay(s)) {
            dropTiles(*records);
            out.placing = false;
        }
    }
    if (records != nullptr) {
        // Pads the checksum with empty rows, so a 20-row picture and the same picture padded to 22
        // rows with empty pixels give the same number.
        finishRecords(*records, rows);
    }
    check.problems = levelProblems(s, found.pixels);
    return true;
}

LevelCheck checkBlueprint(const sf::Image& image) {
    LevelCheck check;
    // Records are null, so only the summary and problems are built and nothing is placed.
    readBlueprint(viewOf(image), check, nullptr);
    return check;
}

void scanBlueprint(const sf::Image& image) {
    LevelCheck check;
    LevelRecords records;
    readBlueprint(viewOf(image), check, &records);
    // A level too large to play becomes the records of an empty picture: width 0, no start, and
    // the checksum of zero columns.
    if (tooLargeToPlay(check.summary)) {
        records = emptyLevelRecords();
    }
    useLevelRecords(records);
}

std::uint64_t tileChecksum(const sf::Image& image) {
    LevelCheck check;
    LevelRecords records;
    // The checksum is whole even for a level too large to play, since dropping tiles leaves it
    // running.
    readBlueprint(viewOf(image), check, &records);
    return records.checksum;
}

// A start is a problem unless it is the one counted, the last in scan order.
bool pixelHasProblem(const sf::Image& image, const LevelSummary& summary, int column, int row) {
    const PixelReading reading = readBlueprintPixel(image.getPixel(column, row));
    const BlueprintTile kind = reading.kind;
    return reading.translucent || reading.stray ||
           (kind == BlueprintTrack && column == summary.columns - 1) ||
           (kind == BlueprintStart && (column != summary.startColumn || row != summary.startRow));
}

bool tooLargeToPlay(const LevelSummary& summary) {
    return tilesOf(summary) > maxLevelTiles || summary.blocks > maxLevelCrates;
}

bool isPlayable(const LevelCheck& check) {
    return std::none_of(check.problems.begin(), check.problems.end(),
                        [](const LevelProblem& p) { return p.fatal; });
}

std::vector<std::string> problemLines(const std::vector<LevelProblem>& problems) {
    std::vector<std::string> lines;
    for (const LevelProblem& problem : problems) {
        // Once the limit is reached, the rest become one line: with 3 problems beyond it, the last
        // line reads "and 3 more problems".
        if (lines.size() == shownProblemLimit) {
            lines.push_back(andMore(problems.size() - shownProblemLimit, "problem", "problems"));
            break;
        }
        lines.push_back(problem.text);
    }
    return lines;
}

void reportLevelProblems(const std::string& path, const LevelCheck& check, std::ostream& out) {
    // Each line is written whole, so another thread's output never splits it.
    for (const std::string& line : problemLines(check.problems)) {
        // Built into one string and written with one insertion, matching the note above.
        out << describeImageProblem(path, line) + "\n";
    }
    out.flush();
}

std::string describeLevel(const LevelSummary& s) {
    std::string text = "size:        " + std::to_string(s.columns) + " columns x " +
                       std::to_string(s.pictureRows) + " rows\n";
    text += "walls:       " + std::to_string(s.walls) + "\n";
    text += "goal tiles:  " + std::to_string(s.goalTiles) + "\n";
    text += "crates:      " + std::to_string(s.blocks) + "\n";
    text += "spike balls: " + std::to_string(s.tracks.size()) + "\n";
    // A long level has thousands of balls; a list of them all would bury the rest.
    for (std::size_t i = 0; i < s.tracks.size(); ++i) {
        // The first shownTrackLimit tracks are listed, then one line counts the rest.
        if (i == shownTrackLimit) {
            text += "  " + andMore(s.tracks.size() - shownTrackLimit, "spike ball", "spike balls") +
                    "\n";
            break;
        }
        const TrackRun& track = s.tracks[i];
        text += "  row " + std::to_string(track.row) + ", columns " +
                std::to_string(track.firstColumn) + " to " + std::to_string(track.lastColumn) +
                "\n";
    }
    // A negative startColumn is read as "no start".
    if (s.startColumn < 0) {
        text += "start:       none (the bot appears at the window's top-left corner)\n";
    } else {
        text += "start:       " + place(s.startColumn, s.startRow) + "\n";
    }
    return text;
}
