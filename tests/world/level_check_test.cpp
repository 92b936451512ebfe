// Checking a blueprint: one table of small pictures with the lines each one must give its
// painter, whether it can be played, and a summary that counts what the loader really builds.
#include "resources/image_file.h"
#include "support/harness.h"
#include "support/painting.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The exact colours the expected lines name: black for a wall, green for the goal, brown for a
// crate, red for a spike-ball track and blue for the start. clear is fully transparent.
const sf::Color black(0, 0, 0);
const sf::Color green(0, 255, 0);
const sf::Color brown(125, 75, 0);
const sf::Color red(255, 0, 0);
const sf::Color blue(0, 0, 255);
const sf::Color clear(0, 0, 0, 0);

// A floor in the bottom row, the start above it in column 1 and a goal in the last column:
// a level with nothing wrong, to which each case adds its fault.
std::vector<TilePixel> playable(unsigned width) {
    // The floor runs along row 21 from column 0 to width - 1, with the start at (1, 20) and the
    // goal at (width - 1, 20). For width 12 that is 12 wall pixels, the start at column 1 and the
    // goal at column 11. The width must be at least 2 so the start's column lies inside the
    // picture.
    return join({run(0, width - 1, 21, black), {{1, 20, blue}, {width - 1, 20, green}}});
}

using Place = std::pair<unsigned, unsigned>; // column, row

// One row of the table: a picture to paint and what checking it must give. Every case runs through
// all three TEST_P tests below.
struct CheckCase {
    const char* name;
    unsigned width, height;
    // The colour of every pixel not listed in pixels. It is White in all cases but one, which uses
    // clear.
    sf::Color canvas;
    std::vector<TilePixel> pixels;
    std::vector<std::string> lines; // problemLines, in order
    // The value isPlayable must return for the check.
    bool playable;
    // Defaults to empty, so a case without it expects no pixel to be marked. Order is free because
    // the test sorts both lists before comparing.
    std::vector<Place> marked = {}; // the pixels those lines find fault with, in any order
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

// Paints the case at its own size, with the canvas colour under its listed pixels.
sf::Image paint(const CheckCase& c) {
    return paint(c.width, c.height, c.pixels, c.canvas);
}

// Thirteen greys, each once: more lines than a report shows.
std::vector<TilePixel> thirteenGreys() {
    // Starts from a 20-column playable level so the greys are the only problems. Row 5 holds none
    // of its floor, start or goal.
    std::vector<TilePixel> pixels = playable(20);
    for (unsigned i = 0; i < 13; ++i) {
        // The shades are 60, 70, … up to 180 for i = 12, all distinct. The near-colour case shows
        // that repeats of one colour share a line, so distinct shades keep each pixel to a line of
        // its own.
        const auto shade = static_cast<sf::Uint8>(60 + 10 * i);
        pixels.push_back({i, 5, sf::Color(shade, shade, shade)});
    }
    return pixels;
}

// Only the first ten greys get their own line. The other three fold into the closing "and 3 more
// problems", so eleven lines are expected for thirteen faults.
std::vector<std::string> thirteenGreyLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
        const int shade = 60 + 10 * i;
        char hex[8];
        // Six hex digits plus the terminator fit in 8 bytes. For shade 60 this gives "3C3C3C".
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", shade, shade, shade);
        const std::string s = std::to_string(shade);
        lines.push_back("other colour (" + s + ", " + s + ", " + s + ") #" + hex + " at column " +
                        std::to_string(i) + ", row 5: not a tile colour, read as empty");
    }
    lines.push_back("and 3 more problems");
    return lines;
}

// All thirteen pixels are expected to be marked, not just the ten the lines name. Marking does not
// stop where the report's lines are cut short.
std::vector<Place> thirteenGreyPlaces() {
    std::vector<Place> places;
    for (unsigned i = 0; i < 13; ++i) {
        places.push_back({i, 5});
    }
    return places;
}

// Parameterised over CheckCase. The instantiation below names each run after its case.
class LevelCheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(LevelCheckTable, SaysWhatIsWrongOncePerFault) {
    const CheckCase& c = GetParam();
    // Lines are compared as a whole vector, so the order in which the check reports problems is
    // part of what is tested.
    const LevelCheck check = checkBlueprint(paint(c));
    EXPECT_EQ(problemLines(check.problems), c.lines);
    EXPECT_EQ(isPlayable(check), c.playable);
}

// The pixels a preview marks are those the lines find fault with, every one of them.
TEST_P(LevelCheckTable, FindsFaultWithEachPixelItSpeaksOf) {
    const CheckCase& c = GetParam();
    const sf::Image image = paint(c);
    const LevelSummary summary = checkBlueprint(image).summary;
    std::vector<Place> marked;
    // Rows stop at the picture's height for short pictures like FewerRows, and at 22 for tall ones
    // like MoreRows. Rows below 21 are not asked about.
    for (unsigned row = 0; row < std::min(c.height, 22u); ++row) {
        for (unsigned column = 0; column < c.width; ++column) {
            // Marks are worked out from the image plus the same check's summary, so they must
            // agree with the lines that check gave.
            if (pixelHasProblem(image, summary, int(column), int(row))) {
                marked.push_back({column, row});
            }
        }
    }
    // Copied because the case is const and sorting needs a mutable list.
    std::vector<Place> want = c.marked;
    std::sort(want.begin(), want.end());
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, want);
}

// The summary counts what the loader builds from the same picture, track by track.
TEST_P(LevelCheckTable, SummaryMatchesWhatTheLoaderBuilds) {
    const CheckCase& c = GetParam();
    // Reset before scanning, so the globals compared below come from this picture's scan.
    resetWithoutWindow();
    const sf::Image image = paint(c);
    const LevelSummary summary = checkBlueprint(image).summary;
    // The summary is taken first from the check; scanBlueprint then builds the loader's globals
    // from the same image for comparison.
    scanBlueprint(image);

    EXPECT_EQ(summary.columns, int(c.width));
    EXPECT_EQ(summary.pictureRows, int(c.height));
    EXPECT_EQ(summary.walls, int(walls.size()));
    EXPECT_EQ(summary.goalTiles, int(goalTiles.size()));
    EXPECT_EQ(summary.blocks, int(blocks.size()));
    // ASSERT rather than EXPECT: the loop indexes both lists by the same i, so it must not run
    // when their sizes differ.
    ASSERT_EQ(summary.tracks.size(), spikeBalls.size());
    for (std::size_t i = 0; i < spikeBalls.size(); ++i) {
        // The summary counts tracks in tiles while the loader's balls are in pixels, hence the
        // multiplication by tileSize. A track's first and last columns become the ball's minX and
        // maxX.
        EXPECT_EQ(summary.tracks[i].row * tileSize, int(spikeBalls[i].y)) << "track " << i;
        EXPECT_EQ(summary.tracks[i].firstColumn * tileSize, spikeBalls[i].minX) << "track " << i;
        EXPECT_EQ(summary.tracks[i].lastColumn * tileSize, spikeBalls[i].maxX) << "track " << i;
    }
    // A startColumn below 0 is the summary's no-start case. In that case the loader's playerStartX
    // is expected to stay 0.
    if (summary.startColumn >= 0) {
        // The scroll counts back from 210 by the start's pixel column. The player's y is one tile
        // above the start's row.
        EXPECT_EQ(startScrollX, 210 - summary.startColumn * tileSize);
        EXPECT_EQ(playerStartY, (summary.startRow - 1) * tileSize);
    } else {
        EXPECT_EQ(playerStartX, 0);
    }
}

// The lambda turns each case's name into the run's name, so a failure reads as NoGoal or
// FewerRows.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelCheckTable,
    ::testing::Values(
        CheckCase{"NothingWrong", 12, 22, sf::Color::White, playable(12), {}, true},
        CheckCase{"NoGoal",
                  6,
                  22,
                  sf::Color::White,
                  join({run(0, 5, 21, black), {{2, 20, blue}}}),
                  {"no goal (green (0, 255, 0) #00FF00): the level cannot be won"},
                  false},
        CheckCase{"NoStart",
                  6,
                  22,
                  sf::Color::White,
                  {{3, 20, green}},
                  {"no start (blue (0, 0, 255) #0000FF): the bot appears at the window's "
                   "top-left corner"},
                  false},
        // An editor's new transparent canvas is (0, 0, 0, 0): empty, and not worth a line.
        CheckCase{"TransparentCanvas",
                  40,
                  22,
                  clear,
                  {},
                  {"no start (blue (0, 0, 255) #0000FF): the bot appears at the window's "
                   "top-left corner",
                   "no goal (green (0, 255, 0) #00FF00): the level cannot be won"},
                  false},
        CheckCase{"TransparentTilesAreEmptyAndUnremarked",
                  12,
                  22,
                  sf::Color::White,
                  join({playable(12),
                        {{4, 4, {255, 0, 0, 0}}, {5, 4, {0, 0, 255, 0}}, {6, 4, {9, 9, 9, 0}}}}),
                  {},
                  true},
        CheckCase{"SeveralStartsTheLastCounts",
                  12,
                  22,
                  sf::Color::White,
                  join({playable(12), {{9, 3, blue}, {4, 20, blue}}}),
                  {"3 starts: the last in scan order counts, at column 4, row 20"},
                  true,
                  {{9, 3}, {1, 20}}},
        CheckCase{"NearColoursOncePerColourWithWhatTheyMeant",
                  12,
                  22,
                  sf::Color::White,
                  join({playable(12),
                        {{7, 2, {254, 0, 0}},
                         {3, 4, {254, 0, 0}},
                         {8, 5, {254, 0, 0}},
                         {0, 3, {0, 0, 231}},
                         {5, 6, {24, 24, 24}},
                         {6, 6, {0, 128, 0}},
                         {2, 7, {126, 74, 1}},
                         {1, 8, {20, 255, 4}}}}),
                  {"near colour (254, 0, 0) #FE0000 at column 7, row 2 and 2 more pixels: "
                   "probably meant red (255, 0, 0) #FF0000, a spike-ball track; read as empty",
                   "near colour (0, 0, 231) #0000E7 at column 0, row 3: probably meant blue "
                   "(0, 0, 255) #0000FF, the start; read as empty",
                   "near colour (24, 24, 24) #181818 at column 5, row 6: probably meant black "
                   "(0, 0, 0) #000000, a wall; read as empty",
                   "near colour (126, 74, 1) #7E4A01 at column 2, row 7: probably meant brown "
                   "(125, 75, 0) #7D4B00, a crate; read as empty",
                   "near colour (20, 255, 4) #14FF04 at column 1, row 8: probably meant green "
                   "(0, 255, 0) #00FF00, the goal; read as empty",
                   // ImageMagick's "green": too far from the goal's to guess.
                   "other colour (0, 128, 0) #008000 at column 6, row 6: not a tile colour, read "
                   "as empty"},
                  true,
                  {{7, 2}, {3, 4}, {8, 5}, {0, 3}, {5, 6}, {6, 6}, {2, 7}, {1, 8}}},
        CheckCase{"JustOutOfReachIsAnotherColour",
                  12,
                  22,
                  sf::Color::White,
                  join({playable(12), {{2, 2, {25, 0, 0}}, {3, 3, {255, 255, 254}}}}),
                  {"other colour (25, 0, 0) #190000 at column 2, row 2: not a tile colour, read "
                   "as empty",
                   "other colour (255, 255, 254) #FFFFFE at column 3, row 3: not a tile colour, "
                   "read as empty"},
                  true,
                  {{2, 2}, {3, 3}}},
        CheckCase{"PartlyTransparentOnceForAll",
                  12,
                  22,
                  sf::Color::White,
                  join({playable(12), {{5, 3, {0, 0, 0, 200}}, {6, 9, {255, 255, 255, 1}}}}),
                  {"partly transparent pixel (alpha 200) at column 5, row 3 and 1 more pixel: "
                   "transparency is ignored, read by colour alone"},
                  true,
                  {{5, 3}, {6, 9}}},
        CheckCase{"TrackPixelsInTheLastColumn",
                  12,
                  22,
                  sf::Color::White,
                  join({playable(12), run(8, 11, 4, red), {{11, 9, red}}}),
                  {"spike-ball track at column 11, row 4 is in the last column: ignored (a track "
                   "never reaches into the last column)",
                   "spike-ball track at column 11, row 9 is in the last column: ignored (a track "
                   "never reaches into the last column)"},
                  true,
                  {{11, 4}, {11, 9}}},
        CheckCase{"FewerRows",
                  8,
                  15,
                  sf::Color::White,
                  {{0, 14, black}, {1, 13, blue}, {5, 13, green}},
                  {"only 15 rows: a level is 22 rows high, rows 15 to 21 are empty"},
                  true},
        CheckCase{"OneRowShort",
                  8,
                  21,
                  sf::Color::White,
                  {{1, 19, blue}, {5, 19, green}},
                  {"only 21 rows: a level is 22 rows high, row 21 is empty"},
                  true},
        // What lies below row 21 counts for nothing, goal and stray colours alike.
        CheckCase{"MoreRows",
                  8,
                  30,
                  sf::Color::White,
                  {{1, 20, blue}, {5, 25, green}, {6, 26, {9, 200, 9}}},
                  {"30 rows: a level is 22 rows high, rows 22 to 29 are ignored",
                   "no goal (green (0, 255, 0) #00FF00): the level cannot be won"},
                  false},
        CheckCase{"AtMostTenLines", 20, 22, sf::Color::White, thirteenGreys(), thirteenGreyLines(),
                  true, thirteenGreyPlaces()}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Two tracks and two starts. The summary lists the row-3 track before the row-9 run and shows the
// start at column 7, row 12 rather than the one at column 1, row 9.
TEST(LevelCheck, SummaryListsTracksInTheLoadersOrderAndTheStartThatCounts) {
    sf::Image image;
    // A white canvas, so the picture has no walls, goal tiles or crates and those counts are 0.
    image.create(10, 22, sf::Color::White);
    for (unsigned c = 2; c <= 4; ++c) {
        image.setPixel(c, 9, red);
    }
    image.setPixel(6, 3, red);
    image.setPixel(1, 9, blue);
    image.setPixel(7, 12, blue);
    const LevelSummary s = checkBlueprint(image).summary;
    EXPECT_EQ(describeLevel(s), "size:        10 columns x 22 rows\n"
                                "walls:       0\n"
                                "goal tiles:  0\n"
                                "crates:      0\n"
                                "spike balls: 2\n"
                                "  row 3, columns 6 to 6\n"
                                "  row 9, columns 2 to 4\n"
                                "start:       column 7, row 12\n");
    // Both starts are painted white to reach the no-start wording. Only that line is looked for,
    // by substring.
    image.setPixel(7, 12, sf::Color::White);
    image.setPixel(1, 9, sf::Color::White);
    EXPECT_NE(describeLevel(checkBlueprint(image).summary)
                  .find("start:       none (the bot appears at the window's top-left corner)\n"),
              std::string::npos);
}

// A long level holds thousands of balls: the summary lists the first ones and counts the rest.
TEST(LevelCheck, SummaryListsTheFirstTwentyTracksAndCountsTheRest) {
    // rest is empty at exactly 20 balls, singular at 21 ("1 more spike ball"), and plural at 2500
    // ("2480 more spike balls").
    const struct {
        unsigned balls;
        std::string rest; // the line after the listed tracks
    } cases[] = {
        {20, ""},
        {21, "  and 1 more spike ball\n"},
        {2500, "  and 2480 more spike balls\n"},
    };
    for (const auto& c : cases) {
        std::vector<TilePixel> balls; // one-tile tracks two columns apart in row 5
        std::string listed;
        for (unsigned i = 0; i < c.balls; ++i) {
            // Columns 0, 2, 4 and so on leave a white gap after each ball, so every red pixel is a
            // track of its own. With 20 balls the last sits at column 38 in a picture 42 wide,
            // clear of the last column.
            balls.push_back({2 * i, 5, red});
            if (i < 20) {
                listed += "  row 5, columns " + std::to_string(2 * i) + " to " +
                          std::to_string(2 * i) + "\n";
            }
        }
        const std::string text =
            describeLevel(checkBlueprint(paint(2 * c.balls + 2, 22, balls)).summary);
        // Matched as one substring that ends at "start:       none". The count line, the listed
        // tracks and rest must therefore run straight into the start line.
        const std::string want = "spike balls: " + std::to_string(c.balls) + "\n" + listed +
                                 c.rest + "start:       none";
        EXPECT_NE(text.find(want), std::string::npos) << c.balls << " balls:\n" << text;
    }
}

// The report prefixes each line with the program's name and then the path in double quotes. Quotes
// inside the path are escaped with backslashes.
TEST(LevelCheck, ReportPrefixesEachLineWithTheFileAndAGoodLevelSaysNothing) {
    sf::Image image;
    image.create(4, 22, sf::Color::White);
    image.setPixel(1, 20, blue);
    std::ostringstream out;
    // A 4-column picture with a start but no goal gives exactly one problem line.
    reportLevelProblems("my \"level\".png", checkBlueprint(image), out);
    EXPECT_EQ(out.str(), "kelvane: \"my \\\"level\\\".png\": no goal (green (0, 255, 0) "
                         "#00FF00): the level cannot be won\n");

    // With a goal at (3, 20) the level has no problems, and the report writes nothing at all, not
    // even a newline.
    image.setPixel(3, 20, green);
    std::ostringstream quiet;
    reportLevelProblems("good.png", checkBlueprint(image), quiet);
    EXPECT_EQ(quiet.str(), "");
}

// Past the largest level the game plays, it says so and plays an empty level instead; at
// the limits it plays the level.
TEST(LevelCheck, ALevelTooLargeToPlayIsSaidAndLeftEmpty) {
    // Fills tiles pixels column by column, top to bottom, in a picture levelRows high. The column
    // count rounds up, so pixel i lands at column i / levelRows, row i % levelRows, and the rest
    // of the last column stays white.
    const auto filled = [](unsigned tiles, sf::Color colour) {
        sf::Image image;
        const unsigned columns = (tiles + levelRows - 1) / levelRows;
        image.create(columns, levelRows, sf::Color::White);
        for (unsigned i = 0; i < tiles; ++i) {
            image.setPixel(i / levelRows, i % levelRows, colour);
        }
        return image;
    };
    // Each limit is tried exactly at its value and one past it. said is empty at the limits, and
    // since no problem line is empty, it is then expected to be absent.
    const struct {
        sf::Image image;
        bool tooLarge;
        std::string said;
    } cases[] = {
        {filled(maxLevelCrates, brown), false, ""},
        {filled(maxLevelCrates + 1, brown), true,
         "100001 crates: too many to play (at most 100000), the level is left empty"},
        {filled(unsigned(maxLevelTiles), black), false, ""},
        {filled(unsigned(maxLevelTiles) + 1, black), true,
         "4000001 tiles that are not empty: too large to play (at most 4000000), the level is "
         "left empty"},
    };
    for (const auto& test : cases) {
        const LevelCheck check = checkBlueprint(test.image);
        // tooLargeToPlay is read from the summary alone. The matching problem line must appear
        // exactly when it is true.
        EXPECT_EQ(tooLargeToPlay(check.summary), test.tooLarge) << test.said;
        const std::vector<std::string> lines = problemLines(check.problems);
        const bool said = std::find(lines.begin(), lines.end(), test.said) != lines.end();
        EXPECT_EQ(said, test.tooLarge) << test.said;

        // Loaded for play: left empty when too large, whole otherwise.
        resetWithoutWindow();
        // The loading path for play. Walls plus crates counted afterwards show whether the level
        // was left empty.
        useBlueprint(test.image);
        loadLevel();
        // These pictures hold only crates or only walls, so a total of zero means nothing was
        // built.
        const std::size_t tiles = walls.size() + blocks.size();
        EXPECT_EQ(tiles == 0, test.tooLarge) << tiles << " tiles for " << test.said;
    }
}

// The levels that ship are clean: the game says nothing about them.
TEST(LevelCheck, ShippedLevelsHaveNoProblems) {
    resetWithoutWindow(); // back in the source tree from any fixture level's folder
    // The paths are relative to the directory the reset returns to.
    for (const char* path : {"level editor/blueprint.png", "level editor/template.png"}) {
        sf::Image image;
        std::string problem;
        // ASSERT, so an unreadable file stops here with the reader's problem text instead of
        // checking an empty image.
        ASSERT_TRUE(readPngFile(path, image, problem)) << path << ": " << problem;
        const LevelCheck check = checkBlueprint(image);
        EXPECT_EQ(problemLines(check.problems), std::vector<std::string>{}) << path;
        // Besides having no problems, each shipped level must hold at least one track and one
        // crate, so a blank picture would fail.
        EXPECT_GT(check.summary.tracks.size(), 0u) << path;
        EXPECT_GT(check.summary.blocks, 0) << path;
    }
}

} // namespace
