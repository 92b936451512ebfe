// Reading the blueprint: the colour table with its exact matches and transparent pixels, the
// track runs and how they close, the start values, the scan order of the records, and a
// missing or refused blueprint.
#include "player/player.h"
#include "resources/image_file.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "support/painting.h"
#include "world/level.h"
#include "world/play.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The five exact colours the loader turns into records: black a wall, green a goal tile, brown a
// block, red a track pixel and blue the player's start. Any channel one step off makes the pixel
// empty, as the NearColoursAreEmpty case shows.
const sf::Color black(0, 0, 0);
const sf::Color goal(0, 255, 0);
const sf::Color brown(125, 75, 0);
const sf::Color red(255, 0, 0);
const sf::Color blue(0, 0, 255);

using Square = std::pair<int, int>; // level x, level y

struct Track {
    int minX, maxX, y;
    bool operator==(const Track& o) const { return minX == o.minX && maxX == o.maxX && y == o.y; }
};

// Lets gtest print tracks in a failed comparison instead of dumping raw bytes.
std::ostream& operator<<(std::ostream& out, const Track& t) {
    return out << "{" << t.minX << ".." << t.maxX << " @" << t.y << "}";
}

// Expected start values, derived from the blue pixel at column c and row r as scroll = 210 - 30c,
// x = 210 and y = 30r - 30. For example, blue at (5, 6) gives {60, 210, 150}, and at (3, 0) gives
// {120, 210, -30}.
struct Start {
    int scroll; // scrollX and startScrollX
    int x;      // playerStartX
    int y;      // playerStartY
};
// The values the checks expect when no blue pixel is read, which are those left by resetHarness.
const Start noStart{0, 0, 0};

// One table row: a blueprint size in pixels, the pixels painted on it, and the records expected in
// scan order, with squares given as level pixels (tile index times 30).
struct LoadCase {
    const char* name;
    unsigned width, height;
    std::vector<TilePixel> pixels;
    std::vector<Square> walls, goals, blocks;
    std::vector<Track> tracks;
    Start start;
};

// gtest prints a parameter through this in failure messages, so a case shows by its name rather
// than its vectors.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class BlueprintLoad : public ::testing::TestWithParam<LoadCase> {};

// Reduces any record list to its (x, y) squares, truncating the coordinates to int, so walls,
// goals and blocks compare alike against the table.
template <typename Record> std::vector<Square> squaresOf(const std::vector<Record>& records) {
    std::vector<Square> squares;
    for (const Record& r : records) {
        squares.emplace_back(int(r.x), int(r.y));
    }
    return squares;
}

TEST_P(BlueprintLoad, BuildsTheRecordsInScanOrder) {
    const LoadCase& c = GetParam();
    resetHarness();
    // The case's pixels are painted into an image that becomes the blueprint file, and loadLevel
    // reads it from there.
    useBlueprint(paint(c.width, c.height, c.pixels));
    loadLevel();

    // Every blueprint column is one 30-pixel tile, so 6 columns give a level 180 wide.
    EXPECT_EQ(levelWidth, int(c.width) * 30);
    EXPECT_EQ(squaresOf(walls), c.walls);
    EXPECT_EQ(squaresOf(goalTiles), c.goals);
    EXPECT_EQ(squaresOf(blocks), c.blocks);
    for (const WallTile& w : walls) {
        EXPECT_EQ(w.width, 30);
        EXPECT_EQ(w.height, 30);
    }
    for (const GoalTile& g : goalTiles) {
        EXPECT_EQ(g.width, 30);
        EXPECT_EQ(g.height, 30);
    }
    // A loaded block starts at its home square, not carried, with the fixed starting fall values
    // checked below.
    for (const Block& b : blocks) {
        EXPECT_EQ(b.homeX, int(b.x));
        EXPECT_EQ(b.homeY, int(b.y));
        EXPECT_FALSE(b.carried);
        EXPECT_EQ(b.velocityY, -1.0);
        EXPECT_EQ(b.fallAcceleration, 5.0);
        EXPECT_EQ(b.fallAccelerationStep, 3.0);
    }

    std::vector<Track> tracks;
    for (const SpikeBall& ball : spikeBalls) {
        tracks.push_back({ball.minX, ball.maxX, int(ball.y)});
        // Every ball starts at the left end of its track.
        EXPECT_EQ(ball.x, ball.minX);
        EXPECT_EQ(ball.velocityX, 2.5); // one speed for every track, long ones too
    }
    EXPECT_EQ(tracks, c.tracks);

    // A load sets the current scroll and the scroll a restart returns to to the same value.
    EXPECT_EQ(scrollX, c.start.scroll);
    EXPECT_EQ(startScrollX, c.start.scroll);
    EXPECT_EQ(playerStartX, c.start.x);
    EXPECT_EQ(playerStartY, c.start.y);
}

// Each case runs as its own test named by its name field, so names must stay unique and valid
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, BlueprintLoad,
    ::testing::Values(
        LoadCase{"EachExactColour",
                 6,
                 22,
                 {{0, 4, black}, {1, 4, goal}, {2, 4, brown}, {3, 4, red}, {5, 6, blue}},
                 {{0, 120}},
                 {{30, 120}},
                 {{60, 120}},
                 {{90, 90, 120}},
                 {210 - 150, 210, 150}},
        LoadCase{"NearColoursAreEmpty",
                 10,
                 22,
                 {{0, 0, {254, 0, 0}},
                  {1, 0, {0, 0, 254}},
                  {2, 0, {125, 75, 1}},
                  {3, 0, {0, 254, 0}},
                  {4, 0, {1, 0, 0}},
                  {5, 0, {0, 255, 1}},
                  {6, 0, {255, 0, 1}},
                  {7, 0, {0, 1, 255}},
                  {8, 0, {124, 75, 0}},
                  {9, 0, {0, 0, 1}}},
                 {},
                 {},
                 {},
                 {},
                 noStart},
        // A fully transparent pixel is empty whatever its channels (a transparent canvas
        // is (0, 0, 0, 0): black, and was read as walls); any other alpha is ignored.
        LoadCase{"TransparentIsEmptyOtherAlphaIgnored",
                 8,
                 22,
                 join({run(0, 7, 0, {0, 0, 0, 0}),
                       {{0, 2, {0, 255, 0, 0}},
                        {1, 2, {125, 75, 0, 0}},
                        {2, 2, {0, 0, 255, 0}},
                        {3, 2, {0, 0, 255, 1}},
                        {4, 2, {0, 0, 0, 1}},
                        {5, 2, {125, 75, 0, 254}},
                        {6, 2, {0, 255, 0, 128}}},
                       run(0, 1, 4, red),
                       {{2, 4, {255, 0, 0, 0}}},
                       run(3, 4, 4, {255, 0, 0, 100})}),
                 {{120, 60}},
                 {{180, 60}},
                 {{150, 60}},
                 {{0, 30, 120}, {90, 120, 120}},
                 {210 - 90, 210, 30}},
        LoadCase{"RunClosesAtThePixelAfterIt",
                 8,
                 22,
                 run(2, 4, 3, red),
                 {},
                 {},
                 {},
                 {{60, 120, 90}},
                 noStart},
        LoadCase{"NearRedEndsARunLikeAnyPixel",
                 8,
                 22,
                 join({run(0, 1, 0, red), {{2, 0, {254, 0, 0}}}}),
                 {},
                 {},
                 {},
                 {{0, 30, 0}},
                 noStart},
        LoadCase{"BlockSplitsATrackInTwo",
                 8,
                 22,
                 join({run(0, 1, 5, red), {{2, 5, brown}}, run(3, 5, 5, red)}),
                 {},
                 {},
                 {{60, 150}},
                 {{0, 30, 150}, {90, 150, 150}},
                 noStart},
        LoadCase{"SingleTrackPixel", 8, 22, {{3, 7, red}}, {}, {}, {}, {{90, 90, 210}}, noStart},
        LoadCase{"TrackToTheRightEdgeStopsAtSecondToLastColumn",
                 40,
                 22,
                 run(30, 39, 2, red),
                 {},
                 {},
                 {},
                 {{900, 1140, 60}},
                 noStart},
        LoadCase{
            "TrackPixelInLastColumnAddsNothing", 8, 22, {{7, 1, red}}, {}, {}, {}, {}, noStart},
        LoadCase{"TrackPixelInSecondToLastColumnClosesThere",
                 8,
                 22,
                 {{6, 1, red}, {7, 1, red}},
                 {},
                 {},
                 {},
                 {{180, 180, 30}},
                 noStart},
        LoadCase{"RunsInEveryRowStartFresh",
                 5,
                 22,
                 join({run(3, 4, 0, red), run(0, 0, 1, red)}),
                 {},
                 {},
                 {},
                 {{90, 90, 0}, {0, 0, 30}},
                 noStart},
        LoadCase{"RecordsFollowScanOrder",
                 6,
                 22,
                 {{4, 0, black},
                  {1, 2, black},
                  {0, 0, black},
                  {5, 2, goal},
                  {2, 1, goal},
                  {3, 3, brown},
                  {0, 3, brown},
                  {1, 9, red},
                  {0, 9, red},
                  {3, 4, red}},
                 {{0, 0}, {120, 0}, {30, 60}},
                 {{60, 30}, {150, 60}},
                 {{0, 90}, {90, 90}},
                 {{90, 90, 120}, {0, 30, 270}},
                 noStart},
        LoadCase{"LastStartInScanOrderWins",
                 10,
                 22,
                 {{7, 3, blue}, {2, 5, blue}, {1, 5, blue}, {9, 4, blue}},
                 {},
                 {},
                 {},
                 {},
                 {210 - 60, 210, 120}},
        LoadCase{
            "StartInTopRowNearLeftEdge", 10, 22, {{3, 0, blue}}, {}, {}, {}, {}, {120, 210, -30}},
        LoadCase{"WideBlueprintStartFarRight",
                 100,
                 22,
                 {{50, 10, blue}},
                 {},
                 {},
                 {},
                 {},
                 {-1290, 210, 270}},
        LoadCase{"ShortBlueprintReadsOnlyItsRows",
                 3,
                 5,
                 {{0, 4, black}, {2, 4, blue}},
                 {{0, 120}},
                 {},
                 {},
                 {},
                 {210 - 60, 210, 90}},
        LoadCase{"RowsBelowTheWindowAreIgnored",
                 3,
                 30,
                 {{0, 21, black}, {1, 22, black}, {2, 29, goal}, {0, 25, blue}},
                 {{0, 630}},
                 {},
                 {},
                 {},
                 noStart}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// loadLevelFromRows builds a blueprint from text rows; a load must clear the damage countdown, the
// win and the scroll-return flag left from earlier play.
TEST(BlueprintLoadState, ClearsDamageAndWinAndRegistersWorldPictures) {
    resetHarness();
    damageCountdown = 2;
    levelWon = true;
    scrollReturned = true;
    loadLevelFromRows({"S", "#"});
    EXPECT_EQ(damageCountdown, 0);
    EXPECT_FALSE(levelWon);
    EXPECT_FALSE(scrollReturned);
    // These four textures must exist once each and have a real size after any load.
    for (const char* key : {"background", "enemy", "block", "wall"}) {
        ASSERT_EQ(textures.count(key), 1u) << key;
        EXPECT_GT(textures.at(key)->getSize().x, 0u) << key;
    }
}

// With the blueprint file gone, the world empties, but the start values of the earlier load
// survive. The exception is playerStartX, which is still 210, and the current scroll is left where
// play had moved it.
TEST(BlueprintLoadState, MissingBlueprintGivesAnEmptyLevelAndKeepsStartValues) {
    resetHarness();
    loadLevelFromRows({"", "R##.", "BG.", "...S"}); // something to throw away
    ASSERT_FALSE(walls.empty());
    const int scroll = scrollX;
    const int startY = playerStartY;
    scrollX = scroll - 500; // the view had moved on in play
    damageCountdown = 1;
    levelWon = true;
    std::filesystem::remove(blueprintPath);

    loadLevel();

    EXPECT_EQ(levelWidth, 0);
    EXPECT_TRUE(walls.empty());
    EXPECT_TRUE(goalTiles.empty());
    EXPECT_TRUE(blocks.empty());
    EXPECT_TRUE(spikeBalls.empty());
    // scrollX is untouched by the failed load, while startScrollX keeps the earlier start's
    // scroll.
    EXPECT_EQ(scrollX, scroll - 500);
    EXPECT_EQ(startScrollX, scroll);
    EXPECT_EQ(playerStartX, 210);
    EXPECT_EQ(playerStartY, startY);
    EXPECT_EQ(damageCountdown, 0);
    EXPECT_FALSE(levelWon);

    // The game goes on with the empty world.
    startPlay();
    ticks(5);
    EXPECT_FALSE(levelWon);
    EXPECT_EQ(scrollX, startScrollX);
}

} // namespace

// A blueprint the reader refuses is an empty level, said in one line on standard error;
// the damage is made to a blueprint that was good, so only the damage can be refused.
TEST(BlueprintLoadState, RefusedBlueprintGivesAnEmptyLevelAndSaysWhy) {
    // A way of damaging the PNG bytes, together with the reason the reader is expected to give for
    // it.
    struct Damage {
        const char* name;
        void (*apply)(std::string& bytes);
        const char* reason;
    };
    const Damage damages[] = {
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }, "cut short"},
        // A bit flipped in the image data's checksum: SFML's own decoder never looks at it.
        {"flipped checksum bit",
         [](std::string& bytes) {
             // A PNG chunk is laid out as a 4-byte big-endian length, then the 4-byte type, the
             // data, and a 4-byte CRC. So the CRC's first byte sits at type + 4 + length, and XOR
             // with 0x04 flips one bit of it while leaving the pixels intact.
             const std::size_t type = bytes.find("IDAT");
             std::size_t length = 0;
             // Reads the four length bytes high byte first; for example, 00 00 01 2C gives 300.
             for (std::size_t i = type - 4; i < type; ++i) {
                 length = length << 8 | static_cast<unsigned char>(bytes[i]);
             }
             bytes[type + 4 + length] ^= 0x04;
         },
         "damaged (IDAT: CRC error)"},
    };
    for (const Damage& damage : damages) {
        resetHarness();
        // Each damage starts from a freshly written good blueprint, so only that one damage can be
        // the cause of refusal.
        loadLevelFromRows({"", "R##.", "BG.", "...S"});
        ASSERT_FALSE(walls.empty()) << damage.name;
        std::string bytes;
        {
            std::ifstream in(blueprintPath, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        damage.apply(bytes);
        std::ofstream(blueprintPath, std::ios::binary | std::ios::trunc) << bytes;

        // stderr is captured so the message can be compared whole: exactly one line, which is
        // describeImageProblem's text followed by a newline.
        testing::internal::CaptureStderr();
        loadLevel();
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(said, describeImageProblem(blueprintPath, damage.reason) + "\n") << damage.name;
        // A refused blueprint leaves the same empty world as a missing one.
        EXPECT_EQ(levelWidth, 0) << damage.name;
        EXPECT_TRUE(walls.empty()) << damage.name;
        EXPECT_TRUE(goalTiles.empty()) << damage.name;
        EXPECT_TRUE(blocks.empty()) << damage.name;
        EXPECT_TRUE(spikeBalls.empty()) << damage.name;
    }
}
