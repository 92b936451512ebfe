// The live findings of the blueprint being edited: after every step of a table of edits, undos
// and redos on pictures painted elsewhere, they equal a fresh check of the edited picture, and
// their marks fall on exactly the pixels the check finds fault with.
#include "support/painting.h"
#include "world/blueprint_edit.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/live_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const sf::Color nearWall(10, 12, 8);
const sf::Color nearGoal(0, 240, 20);
const sf::Color note(200, 100, 50);
const sf::Color faintWall(0, 0, 0, 128);
const sf::Color faintNote(90, 90, 200, 40);

// A picture painted elsewhere with some of every finding: two near colours (one in two places),
// a foreign note, partly transparent pixels, two starts, a track run, a track in the last
// column, and `height` rows (more or fewer than the level's).
sf::Image messyPicture(unsigned height) {
    const unsigned width = 14;
    const unsigned bottom = std::min(height, unsigned(levelRows)) - 1;
    std::vector<TilePixel> pixels = join({
        run(0, width - 1, bottom, wallColor),
        run(3, 6, 1, trackColor),
        {{width - 1, 2, trackColor}, {width - 1, 0, trackColor}},
        {{1, 0, nearWall}, {9, 3, nearWall}, {4, 2, nearGoal}, {7, 0, note}, {2, 3, note}},
        {{5, 3, faintWall}, {8, 0, faintNote}},
        {{2, 0, startColor}, {10, 3, startColor}, {11, 2, goalColor}, {6, 2, blockColor}},
    });
    if (height > unsigned(levelRows)) {
        pixels.push_back({3, unsigned(levelRows), note}); // below the level: no finding
    }
    return paint(width, height, pixels);
}

std::set<std::pair<int, int>> placesOf(const std::vector<LiveMark>& marks) {
    std::set<std::pair<int, int>> places;
    for (const LiveMark& mark : marks) {
        places.insert({mark.column, mark.row});
    }
    return places;
}

// The live findings against the checker run from scratch on a copy of the edited picture.
void expectLiveIsFresh(const std::string& after) {
    SCOPED_TRACE("after " + after);
    const sf::Image image = editImage();
    const LevelCheck fresh = checkBlueprint(image);
    const LevelCheck live = liveCheck();
    std::vector<std::string> freshLines, liveLines;
    for (const LevelProblem& p : fresh.problems) {
        freshLines.push_back((p.fatal ? "fatal: " : "") + p.text);
    }
    for (const LevelProblem& p : live.problems) {
        liveLines.push_back((p.fatal ? "fatal: " : "") + p.text);
    }
    EXPECT_EQ(liveLines, freshLines);
    const LevelSummary &f = fresh.summary, &l = live.summary;
    EXPECT_EQ(std::vector<long>({l.columns, l.pictureRows, l.walls, l.goalTiles, l.blocks, l.starts,
                                 l.startColumn, l.startRow, l.trackTiles}),
              std::vector<long>({f.columns, f.pictureRows, f.walls, f.goalTiles, f.blocks, f.starts,
                                 f.startColumn, f.startRow, f.trackTiles}));
    std::set<std::pair<int, int>> faulty;
    const int rows = std::min(levelRows, f.pictureRows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < f.columns; ++column) {
            if (pixelHasProblem(image, f, column, row)) {
                faulty.insert({column, row});
            }
        }
    }
    EXPECT_EQ(placesOf(liveMarks(-5, f.columns + 5)), faulty);
}

struct Edit {
    std::string name;
    std::function<void()> apply;
};

// Each edit moves some finding: a near colour's first pixel painted over, the start moved, a
// track drawn into the last column, columns that make another column the last, a stroke that
// mixes pixels and columns in one step.
const std::vector<Edit> edits = {
    {"a wall over the first near pixel",
     [] {
         paintTile({1, 0}, BlueprintWall);
     }},
    {"a start",
     [] {
         paintTile({12, 1}, BlueprintStart);
     }},
    {"a track line into the last column",
     [] {
         paintLine({9, 4}, {13, 4}, BlueprintTrack);
     }},
    {"an erased rectangle",
     [] {
         paintRectangle({1, 2}, {5, 3}, BlueprintEmpty);
     }},
    {"a rectangle of crates",
     [] {
         paintRectangle({7, 0}, {8, 1}, BlueprintBlock);
     }},
    {"a column after the last", [] { insertColumn(14); }},
    {"a column at the front", [] { insertColumn(0); }},
    {"the last column deleted", [] { deleteColumn(15); }},
    {"the last column deleted again", [] { deleteColumn(14); }},
    {"the column of a near colour deleted", [] { deleteColumn(10); }},
    {"the goal erased",
     [] {
         paintTile({11, 2}, BlueprintEmpty);
     }},
    {"a stroke with a column in it",
     [] {
         beginEditStep();
         paintLine({0, 5}, {4, 5}, BlueprintGoal);
         insertColumn(2);
         paintTile({2, 5}, BlueprintStart);
         deleteColumn(12);
         endEditStep();
     }},
    {"the start erased",
     [] {
         paintTile({2, 5}, BlueprintEmpty);
     }},
};

// Opens the picture, makes each edit, undoes them all and redoes them all, the live findings
// held against a fresh check at every step.
void expectFreshThroughout(const sf::Image& picture, const std::vector<Edit>& steps) {
    openEditPicture(picture);
    expectLiveIsFresh("opening");
    for (const Edit& edit : steps) {
        edit.apply();
        expectLiveIsFresh(edit.name);
    }
    while (undoEdit()) {
        expectLiveIsFresh("an undo, " + std::to_string(redoSteps()) + " undone");
    }
    while (redoEdit()) {
        expectLiveIsFresh("a redo, " + std::to_string(redoSteps()) + " left");
    }
    ASSERT_EQ(undoSteps(), steps.size());
}

TEST(LiveCheck, EveryEditUndoAndRedoLeavesTheFreshCheck) {
    for (unsigned height : {unsigned(levelRows) + 2, 6u}) {
        SCOPED_TRACE("a picture of " + std::to_string(height) + " rows");
        expectFreshThroughout(messyPicture(height), edits);
    }
}

// What is worded by its first or last pixel, three or more pixels of each, in an order across
// the rows that is not their order down the columns: the note, the near wall (one in the last
// column), partly transparent pixels (one of them a note), four starts.
sf::Image scatteredPicture() {
    return paint(
        10, levelRows,
        join({run(0, 9, 21, wallColor),
              {{8, 20, goalColor}},
              {{5, 0, note}, {2, 1, note}, {8, 1, note}, {1, 3, note}, {6, 4, note}},
              {{7, 0, nearWall}, {0, 2, nearWall}, {3, 2, nearWall}, {9, 4, nearWall}},
              {{4, 0, sf::Color(255, 255, 255, 40)},
               {3, 1, faintWall},
               {0, 3, sf::Color(250, 250, 250, 200)},
               {7, 5, sf::Color(note.r, note.g, note.b, 90)}},
              {{1, 0, startColor}, {9, 1, startColor}, {6, 2, startColor}, {2, 5, startColor}}}));
}

// Ends painted over one at a time, then several in one stroke with columns deleted and
// inserted before the findings are read: the column of a gone end, and columns before them.
const std::vector<Edit> endEdits = {
    {"the note's first painted over",
     [] {
         paintTile({5, 0}, BlueprintWall);
     }},
    {"the first partly transparent pixel erased",
     [] {
         paintTile({4, 0}, BlueprintEmpty);
     }},
    {"the start that counts erased",
     [] {
         paintTile({2, 5}, BlueprintEmpty);
     }},
    {"the column of the note's new first deleted", [] { deleteColumn(2); }},
    {"ends erased around columns deleted and inserted, in one stroke",
     [] {
         beginEditStep();
         paintTile({6, 0}, BlueprintEmpty); // the near wall's first
         paintTile({5, 2}, BlueprintEmpty); // the start that counts
         deleteColumn(6);                   // the last note and partly transparent pixel
         insertColumn(1);
         paintRectangle({0, 1}, {3, 1}, BlueprintEmpty); // the first partly transparent one
         paintTile({2, 3}, BlueprintBlock);              // the note's first but one
         endEditStep();
     }},
    {"a start painted, every other start cleared",
     [] {
         paintTile({4, 6}, BlueprintStart);
     }},
    {"the last column deleted with its near pixel", [] { deleteColumn(8); }},
};

TEST(LiveCheck, FirstAndLastPlacesFoundAgainAfterTheyArePaintedOver) {
    expectFreshThroughout(scatteredPicture(), endEdits);
}

TEST(LiveCheck, AnEmptyPictureAndALevelTooLargeToPlay) {
    openEditPicture(sf::Image());
    expectLiveIsFresh("opening nothing");
    // A column of walls more than the game plays: erasing one column brings it under the cap.
    const unsigned columns = maxLevelTiles / (levelRows - 1) + 1;
    std::vector<TilePixel> walls;
    for (unsigned row = 0; row + 1 < unsigned(levelRows); ++row) {
        const std::vector<TilePixel> line = run(0, columns - 1, row, wallColor);
        walls.insert(walls.end(), line.begin(), line.end());
    }
    openEditPicture(paint(columns, levelRows, walls));
    ASSERT_TRUE(tooLargeToPlay(liveCheck().summary));
    paintRectangle({5, 0}, {5, levelRows - 1}, BlueprintEmpty);
    EXPECT_FALSE(tooLargeToPlay(liveCheck().summary));
    expectLiveIsFresh("a column erased");
    undoEdit();
    expectLiveIsFresh("its undo");
}

TEST(LiveCheck, MarksOfAColumnRange) {
    openEditPicture(messyPicture(levelRows));
    const std::vector<LiveMark> all = liveMarks(0, 13);
    for (const auto& [first, last] :
         {std::pair(0, 13), std::pair(2, 5), std::pair(9, 9), std::pair(13, 40), std::pair(6, 3)}) {
        std::vector<LiveMark> expected;
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                     [&](const LiveMark& m) { return m.column >= first && m.column <= last; });
        const std::vector<LiveMark> marks = liveMarks(first, last);
        ASSERT_EQ(marks.size(), expected.size()) << first << " to " << last;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(std::tie(marks[i].column, marks[i].row, marks[i].kind),
                      std::tie(expected[i].column, expected[i].row, expected[i].kind));
        }
    }
    // What each kind marks: the earlier start, not the one that counts; the last column's
    // track, not the run's; both pixels of the near wall; the stray note and its faint kin.
    const auto kindsAt = [&](int column, int row) {
        std::vector<LiveMarkKind> kinds;
        for (const LiveMark& m : all) {
            if (m.column == column && m.row == row) {
                kinds.push_back(m.kind);
            }
        }
        return kinds;
    };
    using Kinds = std::vector<LiveMarkKind>;
    EXPECT_EQ(kindsAt(2, 0), Kinds({MarkExtraStart}));
    EXPECT_EQ(kindsAt(10, 3), Kinds());
    EXPECT_EQ(kindsAt(13, 2), Kinds({MarkIgnoredTrack}));
    EXPECT_EQ(kindsAt(4, 1), Kinds());
    EXPECT_EQ(kindsAt(1, 0), Kinds({MarkNearColour}));
    EXPECT_EQ(kindsAt(9, 3), Kinds({MarkNearColour}));
    EXPECT_EQ(kindsAt(7, 0), Kinds({MarkOtherColour}));
    EXPECT_EQ(kindsAt(8, 0), Kinds({MarkOtherColour, MarkTranslucent}));
    EXPECT_EQ(kindsAt(5, 3), Kinds({MarkTranslucent}));
}

} // namespace

namespace {

TEST(LiveCheck, ALimitWordsTheFirstColoursOfEachKindAndCountsTheRest) {
    // Five other colours and two near ones, in places whose scan order differs from their
    // columns' order: a limit of two keeps the first two of each kind, in scan order.
    std::vector<TilePixel> pixels = run(0, 9, levelRows - 1, wallColor);
    for (unsigned i = 0; i < 5; ++i) {
        pixels.push_back({9 - 2 * i, i % 3, sf::Color(200, 100, sf::Uint8(10 * i))});
    }
    pixels.push_back({8, 4, sf::Color(10, 10, 10)});
    pixels.push_back({1, 5, sf::Color(0, 240, 0)});
    openEditPicture(paint(10, levelRows, pixels));
    const LevelCheck whole = liveCheck();
    std::size_t leftOut = 99;
    const LevelCheck brief = liveCheck(2, leftOut);
    EXPECT_EQ(leftOut, 3u); // three other colours; both near ones fit
    ASSERT_EQ(brief.problems.size() + leftOut, whole.problems.size());
    // The whole list's lines in order, with the three left out missing from the end of the
    // other colours' lines.
    std::vector<std::string> wholeLines, briefLines;
    for (const LevelProblem& p : whole.problems) {
        wholeLines.push_back(p.text);
    }
    for (const LevelProblem& p : brief.problems) {
        briefLines.push_back(p.text);
    }
    const auto firstOther = std::find_if(wholeLines.begin(), wholeLines.end(), [](const auto& l) {
        return l.rfind("other colour", 0) == 0;
    });
    ASSERT_NE(firstOther, wholeLines.end());
    std::vector<std::string> expected(wholeLines.begin(), firstOther + 2);
    expected.insert(expected.end(), firstOther + 5, wholeLines.end());
    EXPECT_EQ(briefLines, expected);
}

} // namespace
