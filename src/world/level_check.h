// Checking a blueprint for its painter: what the level holds (size, walls, goal, crates,
// spike-ball tracks, start) and each thing in the picture that will not play as painted.
// The one pass over a blueprint's pixels also builds the level's records; needs no window.
#pragma once

#include "resources/image_file.h"
#include "world/legend.h"
#include "world/level.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// One spike ball's patrol: a run of track tiles in one row, in tile columns.
struct TrackRun {
    int row = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// What the level holds, counted in the rows the game reads.
struct LevelSummary {
    int columns = 0;              // the picture's width, one tile a pixel
    int pictureRows = 0;          // the picture's height; only the top 22 rows are read
    int walls = 0;                // wall tiles
    int goalTiles = 0;            // goal tiles
    int blocks = 0;               // movable crates
    std::vector<TrackRun> tracks; // one per spike ball, in the order the loader makes them
    long trackTiles = 0;          // the tiles of all those tracks together
    int starts = 0;               // start pixels painted; the last in scan order counts
    int startColumn = -1;         // the start that counts, or -1 without one
    int startRow = -1;
};

// One thing wrong with a level, as one line for its painter. A fatal problem leaves the level
// unplayable (no start, no goal); the others only say that something will not play as painted.
struct LevelProblem {
    bool fatal = false;
    std::string text;
};

struct LevelCheck {
    LevelSummary summary;
    std::vector<LevelProblem> problems; // in a fixed order: size, start, goal, then pixels
};

// What the check reads in one pixel of the level's rows, wherever it lies.
struct PixelReading {
    BlueprintTile kind = BlueprintEmpty;
    bool translucent = false; // partly transparent: read by its colour alone
    bool stray = false;       // neither a tile, see-through, nor the usual empty white
    bool near = false;        // a stray close to a tile colour (see nearColourReach)
};

// Pixels of one stray colour: how many, and the first in scan order.
struct StrayColour {
    sf::Color colour; // opaque: strays are told apart by colour alone
    int count = 0;
    int column = 0;
    int row = 0;
};

// What the pixels hold beyond the summary, for the problem lines.
struct PixelFindings {
    std::vector<StrayColour> near;        // in the order the colours first appear
    std::vector<StrayColour> other;       // likewise
    std::vector<int> lastColumnTrackRows; // rows with a track pixel in the last column, top down
    int translucent = 0;                  // partly transparent pixels; the first of them:
    int translucentColumn = 0;
    int translucentRow = 0;
    int translucentAlpha = 0;
};

// A pixel this close to a tile colour in every channel, but not equal, was probably meant as
// that tile (an editor's colour picker, anti-aliasing or a colour profile moved it).
constexpr int nearColourReach = 24;
// The most problem lines a report shows; the rest are counted in one last line.
constexpr std::size_t shownProblemLimit = 10;
// The most spike-ball tracks a summary lists; the rest are counted in one last line.
constexpr std::size_t shownTrackLimit = 20;

// The largest level the game plays. Every tick tests each goal tile, moves each spike ball
// and lets each crate fall, and every tile is kept in memory: these keep a tick short, so a
// close request is answered within half a second, and the game well under 1 GB.
constexpr long maxLevelTiles = 4000000; // tiles that are not empty
constexpr int maxLevelCrates = 100000;

// Reads a blueprint in one pass over its pixels: the check and, when `records` is given, the
// level's records and checksum (its tiles only while the level is not too large to play; see
// dropTiles). While `stop` (when given) is set, the pass gives up between rows and returns
// false; check and records then mean nothing.
bool readBlueprint(const RgbaView& picture, LevelCheck& check, LevelRecords* records,
                   const std::atomic<bool>* stop = nullptr);
// How the check reads one pixel: the one classification of the pass and of the editor's live
// findings.
PixelReading readBlueprintPixel(sf::Color pixel);
// The tile a near colour was probably meant as (see nearColourReach), or BlueprintEmpty when the
// pixel is near none: the editor's snap.
BlueprintTile nearTileOf(sf::Color pixel);
// The check's problems, in its fixed order, from the summary and the pixels' findings.
std::vector<LevelProblem> levelProblems(const LevelSummary& summary, const PixelFindings& found);
// Checks a blueprint picture.
LevelCheck checkBlueprint(const sf::Image& image);
// Makes the picture the level in play: a start it lacks keeps the start values, and a level too
// large to play is left empty.
void scanBlueprint(const sf::Image& image);
// The picture's tile checksum (LevelRecords::checksum), the name a run gives its level.
std::uint64_t tileChecksum(const sf::Image& image);
// Whether the check finds fault with the pixel at (column, row), a row the game reads: a
// near-miss or other colour, partial transparency, a track pixel in the last column, or a
// start that does not count. summary is the picture's own.
bool pixelHasProblem(const sf::Image& image, const LevelSummary& summary, int column, int row);
// Whether the level can be played and won: it has a start and a goal, and is not too large.
bool isPlayable(const LevelCheck& check);
// Whether the level holds more tiles or crates than the game plays (see maxLevelTiles);
// the game then leaves the level empty, as for a file it cannot read.
bool tooLargeToPlay(const LevelSummary& summary);
// The problems as lines: at most shownProblemLimit, then "and N more".
std::vector<std::string> problemLines(const std::vector<LevelProblem>& problems);
// Writes the problem lines to out, each as `kelvane: "path": ...`; a good level writes nothing.
void reportLevelProblems(const std::string& path, const LevelCheck& check, std::ostream& out);
// What a level holds, in a few lines for its painter (kelvane --check): at most
// shownTrackLimit tracks, then "and N more spike balls".
std::string describeLevel(const LevelSummary& summary);
