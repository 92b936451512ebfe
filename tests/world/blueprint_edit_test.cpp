// Editing a blueprint: each operation on a small picture painted elsewhere (a maker's note,
// a partly transparent wall, two starts, two rows below the level), read back as rows of
// legend characters, then undone and redone; strokes as one step, the history's limit and
// whether the picture is unsaved.
#include "support/painting.h"
#include "world/blueprint_edit.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const sf::Color note(200, 100, 50);      // 'n': a maker's note, no tile
const sf::Color faintWall(0, 0, 0, 128); // 't': partly transparent black, read as a wall
const unsigned pictureHeight = levelRows + 2;

// Rows below the level: a foreign colour a column, 'a' to 'h' by its red, so a shift shows.
sf::Color foreign(char name) {
    return sf::Color(static_cast<sf::Uint8>((name - 'a') * 10), 20, 30);
}

sf::Color colourOf(char c) {
    if (c == 'n') {
        return note;
    }
    if (c == 't') {
        return faintWall;
    }
    return c >= 'a' && c <= 'h' ? foreign(c) : tileColorOf(c);
}

char charOf(sf::Color c) {
    for (char tile : std::string("#GBRS.")) {
        if (c == tileColorOf(tile)) {
            return tile;
        }
    }
    if (c == note) {
        return 'n';
    }
    if (c == faintWall) {
        return 't';
    }
    return c.g == 20 && c.b == 30 && c.a == 255 ? static_cast<char>('a' + c.r / 10) : '?';
}

// The picture's rows: `top` for rows 0 to 3, `middle` for each level row below them, `bottom`
// for the two rows below the level.
std::vector<std::string> rowsOf(const std::vector<std::string>& top,
                                const std::vector<std::string>& bottom, std::string middle = "") {
    if (middle.empty()) {
        middle.assign(top[0].size(), '.');
    }
    std::vector<std::string> rows = top;
    rows.resize(levelRows, middle);
    rows.insert(rows.end(), bottom.begin(), bottom.end());
    return rows;
}

sf::Image pictureOf(const std::vector<std::string>& rows) {
    std::vector<TilePixel> pixels;
    for (unsigned r = 0; r < rows.size(); ++r) {
        for (unsigned c = 0; c < rows[r].size(); ++c) {
            pixels.push_back({c, r, colourOf(rows[r][c])});
        }
    }
    return paint(static_cast<unsigned>(rows[0].size()), static_cast<unsigned>(rows.size()), pixels);
}

// The picture being edited, read through the copy a save or a test-play gets.
std::vector<std::string> editedRows() {
    const sf::Image image = editImage();
    std::vector<std::string> rows(image.getSize().y);
    for (unsigned r = 0; r < image.getSize().y; ++r) {
        for (unsigned c = 0; c < image.getSize().x; ++c) {
            rows[r] += charOf(image.getPixel(c, r));
        }
    }
    return rows;
}

const std::vector<std::string> originalTop = {"..#..n..", "..S....t", ".......S", "####..G#"};
const std::vector<std::string> originalBottom = {"abcdefgh", "hgfedcbS"};

class BlueprintEdit : public ::testing::Test {
  protected:
    void SetUp() override { openEditPicture(pictureOf(rowsOf(originalTop, originalBottom))); }
    void TearDown() override { editHistoryLimit = savedLimit; }
    const std::vector<std::string> original = rowsOf(originalTop, originalBottom);
    const std::size_t savedLimit = editHistoryLimit;
};

struct EditCase {
    const char* name;
    std::function<void()> edit;
    std::vector<std::string> top;
    std::vector<std::string> bottom = originalBottom;
    std::string middle = "";
};

TEST_F(BlueprintEdit, EachOperationIsOneStepThatUndoesAndRedoes) {
    const std::vector<EditCase> cases = {
        {"paint a wall",
         [] {
             paintTile({1, 2}, BlueprintWall);
         },
         {"..#..n..", "..S....t", ".#.....S", "####..G#"}},
        {"paint over a note",
         [] {
             paintTile({5, 0}, BlueprintGoal);
         },
         {"..#..G..", "..S....t", ".......S", "####..G#"}},
        {"erase a faint wall",
         [] {
             paintTile({7, 1}, BlueprintEmpty);
         },
         {"..#..n..", "..S.....", ".......S", "####..G#"}},
        {"a crate over a faint wall is opaque",
         [] {
             paintTile({7, 1}, BlueprintBlock);
         },
         {"..#..n..", "..S....B", ".......S", "####..G#"}},
        {"a line",
         [] {
             paintLine({0, 0}, {5, 1}, BlueprintWall);
         },
         {"###..n..", "..S###.t", ".......S", "####..G#"}},
        {"the same line drawn backwards",
         [] {
             paintLine({5, 1}, {0, 0}, BlueprintTrack);
         },
         {"RRR..n..", "..SRRR.t", ".......S", "####..G#"}},
        {"a line off the right edge",
         [] {
             paintLine({5, 2}, {12, 2}, BlueprintGoal);
         },
         {"..#..n..", "..S....t", ".....GGG", "####..G#"}},
        {"a line down past the level's rows",
         [] {
             paintLine({4, 0}, {4, 23}, BlueprintWall);
         },
         {"..#.#n..", "..S.#..t", "....#..S", "#####.G#"},
         originalBottom,
         "....#..."},
        {"a rectangle from its lower right corner",
         [] {
             paintRectangle({6, 2}, {3, 1}, BlueprintBlock);
         },
         {"..#..n..", "..SBBBBt", "...BBBBS", "####..G#"}},
        {"a rectangle clipped to the picture",
         [] {
             paintRectangle({6, 2}, {9, -3}, BlueprintWall);
         },
         {"..#..n##", "..S...##", "......##", "####..G#"}},
        {"a start moves the level's starts, not one below it",
         [] {
             paintTile({5, 2}, BlueprintStart);
         },
         {"..#..n..", ".......t", ".....S..", "####..G#"}},
        {"a line of starts is a start at its end",
         [] {
             paintLine({0, 0}, {3, 2}, BlueprintStart);
         },
         {"..#..n..", ".......t", "...S....", "####..G#"}},
        {"insert a column",
         [] { EXPECT_TRUE(insertColumn(2)); },
         {"...#..n..", "...S....t", "........S", "##.##..G#"},
         {"ab.cdefgh", "hg.fedcbS"}},
        {"insert a column after the last",
         [] { EXPECT_TRUE(insertColumn(8)); },
         {"..#..n...", "..S....t.", ".......S.", "####..G#."},
         {"abcdefgh.", "hgfedcbS."}},
        {"delete a column",
         [] { EXPECT_TRUE(deleteColumn(2)); },
         {"....n..", "......t", "......S", "###..G#"},
         {"abdefgh", "hgedcbS"}},
        {"delete the first column",
         [] { EXPECT_TRUE(deleteColumn(0)); },
         {".#..n..", ".S....t", "......S", "###..G#"},
         {"bcdefgh", "gfedcbS"}},
        {"paint below the level's rows",
         [] {
             paintTile({0, 22}, BlueprintWall);
         },
         originalTop},
        {"paint right of the picture",
         [] {
             paintTile({8, 0}, BlueprintWall);
         },
         originalTop},
        {"paint what is there",
         [] {
             paintTile({2, 0}, BlueprintWall);
         },
         originalTop},
        {"insert or delete out of range",
         [] {
             EXPECT_FALSE(insertColumn(9));
             EXPECT_FALSE(insertColumn(-1));
             EXPECT_FALSE(deleteColumn(8));
         },
         originalTop},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        openEditPicture(pictureOf(original));
        c.edit();
        const std::vector<std::string> expected = rowsOf(c.top, c.bottom, c.middle);
        EXPECT_EQ(editedRows(), expected);
        if (expected == original) {
            // Nothing changed: no step to undo, nothing unsaved.
            EXPECT_EQ(undoSteps(), 0u);
            EXPECT_FALSE(editUnsaved());
            continue;
        }
        EXPECT_EQ(undoSteps(), 1u);
        EXPECT_TRUE(undoEdit());
        EXPECT_EQ(editedRows(), original);
        EXPECT_FALSE(undoEdit());
        EXPECT_TRUE(redoEdit());
        EXPECT_EQ(editedRows(), expected);
        EXPECT_FALSE(redoEdit());
        EXPECT_TRUE(undoEdit());
        EXPECT_EQ(editedRows(), original);
    }
}

TEST_F(BlueprintEdit, PickReadsTilesAsTheGameDoes) {
    const struct {
        TilePlace place;
        BlueprintTile tile;
    } picks[] = {
        {{2, 0}, BlueprintWall},   {{5, 0}, BlueprintEmpty},  {{7, 1}, BlueprintWall},
        {{6, 3}, BlueprintGoal},   {{2, 1}, BlueprintStart},  {{0, 2}, BlueprintEmpty},
        {{7, 23}, BlueprintEmpty}, // a start's colour below the level is no start
        {{8, 0}, BlueprintEmpty},  {{-1, 0}, BlueprintEmpty},
    };
    for (const auto& pick : picks) {
        EXPECT_EQ(pickTile(pick.place), pick.tile)
            << "at column " << pick.place.column << ", row " << pick.place.row;
    }
}

// The starts are found where they stand after columns move, and a start brought back by an
// undo is moved like any other.
TEST_F(BlueprintEdit, StartsFollowTheirColumns) {
    const std::vector<std::string> bottom = {".abcdefgh", ".hgfedcbS"};
    const std::vector<std::string> inserted =
        rowsOf({"...#..n..", "...S....t", "........S", ".####..G#"}, bottom);
    ASSERT_TRUE(insertColumn(0));
    ASSERT_EQ(editedRows(), inserted);
    paintTile({0, 0}, BlueprintStart);
    EXPECT_EQ(editedRows(), rowsOf({"S..#..n..", "........t", ".........", ".####..G#"}, bottom));
    ASSERT_TRUE(undoEdit());
    ASSERT_TRUE(deleteColumn(3)); // the start of row 1 goes with its column...
    EXPECT_EQ(editedRows(),
              rowsOf({".....n..", ".......t", ".......S", ".###..G#"}, {".abdefgh", ".hgedcbS"}));
    ASSERT_TRUE(undoEdit()); // ...and comes back with it
    paintTile({0, 2}, BlueprintStart);
    EXPECT_EQ(editedRows(), rowsOf({"...#..n..", "........t", "S........", ".####..G#"}, bottom));
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(editedRows(), inserted);
}

// A stroke is many lines, each over what the last painted, and may insert a column on the
// way: one undo takes it all back, one redo brings it all again, and a new step ends redo.
TEST_F(BlueprintEdit, AStrokeIsOneStep) {
    beginEditStep();
    paintLine({0, 0}, {5, 0}, BlueprintWall);
    paintLine({5, 0}, {5, 2}, BlueprintWall);
    paintLine({0, 0}, {3, 0}, BlueprintGoal);
    ASSERT_TRUE(insertColumn(1));
    paintTile({1, 1}, BlueprintTrack);
    endEditStep();
    const std::vector<std::string> stroked =
        rowsOf({"G.GGG##..", ".R.S..#.t", "......#.S", "#.###..G#"}, {"a.bcdefgh", "h.gfedcbS"});
    EXPECT_EQ(editedRows(), stroked);
    EXPECT_EQ(undoSteps(), 1u);
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(editedRows(), original);
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(editedRows(), stroked);
    ASSERT_TRUE(undoEdit());
    paintTile({0, 2}, BlueprintBlock);
    EXPECT_EQ(redoSteps(), 0u);
    EXPECT_FALSE(redoEdit());
}

// A level of one column keeps it; a picture shorter than the level is painted only in the
// rows it has, since the rows it lacks are not the editor's to add.
TEST_F(BlueprintEdit, SmallPicturesKeepTheirShape) {
    openEditPicture(pictureOf(std::vector<std::string>(levelRows, "#")));
    EXPECT_FALSE(deleteColumn(0));
    EXPECT_EQ(undoSteps(), 0u);

    openEditPicture(pictureOf(std::vector<std::string>(levelRows - 2, "...")));
    paintTile({1, levelRows - 1}, BlueprintWall);
    paintRectangle({0, levelRows - 3}, {2, levelRows - 1}, BlueprintGoal);
    std::vector<std::string> expected(levelRows - 2, "...");
    expected[levelRows - 3] = "GGG";
    EXPECT_EQ(editedRows(), expected);
    EXPECT_EQ(undoSteps(), 1u);
    ASSERT_TRUE(insertColumn(3));
    EXPECT_EQ(editImage().getSize(), sf::Vector2u(4, levelRows - 2));
}

// Past its limit the history drops its oldest steps and says so: undo then stops short of
// the picture as opened, which is no longer reachable, so it stays unsaved.
TEST_F(BlueprintEdit, TheHistoryDropsItsOldestStepsPastItsLimit) {
    paintTile({0, 0}, BlueprintWall);
    const std::size_t oneStep = editHistoryBytes();
    ASSERT_GT(oneStep, 0u);
    ASSERT_TRUE(undoEdit());
    editHistoryLimit = 3 * oneStep;
    for (int column = 0; column < 5; ++column) {
        paintTile({column, 2}, BlueprintGoal);
    }
    EXPECT_TRUE(editHistoryTrimmed);
    EXPECT_EQ(undoSteps(), 3u);
    EXPECT_LE(editHistoryBytes(), editHistoryLimit);
    while (undoEdit()) {
    }
    EXPECT_EQ(editedRows()[2], "GG.....S");
    EXPECT_TRUE(editUnsaved());
    openEditPicture(pictureOf(original));
    EXPECT_FALSE(editHistoryTrimmed);
}

TEST_F(BlueprintEdit, UnsavedFollowsTheSavedPlaceInTheHistory) {
    EXPECT_FALSE(editUnsaved());
    paintTile({0, 0}, BlueprintWall);
    EXPECT_TRUE(editUnsaved());
    undoEdit();
    EXPECT_FALSE(editUnsaved());
    redoEdit();
    EXPECT_TRUE(editUnsaved());
    markEditSaved();
    EXPECT_FALSE(editUnsaved());
    undoEdit();
    EXPECT_TRUE(editUnsaved());
    redoEdit();
    EXPECT_FALSE(editUnsaved());
    // Saved after the step, then undone and painted otherwise: no undo or redo reaches the
    // saved picture any more.
    undoEdit();
    paintTile({1, 0}, BlueprintWall);
    EXPECT_TRUE(editUnsaved());
    undoEdit();
    EXPECT_TRUE(editUnsaved());
}

// A picture that differs from its file with no step of its own (the file changed under it)
// stays unsaved whichever way the history moves, until it is saved.
TEST_F(BlueprintEdit, MarkedUnsavedHoldsThroughUndoAndRedo) {
    paintTile({0, 0}, BlueprintWall);
    markEditUnsaved();
    EXPECT_TRUE(editUnsaved());
    undoEdit();
    EXPECT_TRUE(editUnsaved());
    redoEdit();
    EXPECT_TRUE(editUnsaved());
    markEditSaved();
    EXPECT_FALSE(editUnsaved());
    markEditUnsaved();
    paintTile({1, 0}, BlueprintWall);
    undoEdit();
    EXPECT_TRUE(editUnsaved());
}

// A picture lent to another thread for its copy: every kind of change waits until it is
// returned, so the copy is the picture as it was when lent, and the change lands after.
TEST_F(BlueprintEdit, AChangeWaitsForALentPictureToComeBack) {
    const std::vector<std::function<void()>> changes = {[] {
                                                            paintTile({0, 0}, BlueprintWall);
                                                        },
                                                        [] { insertColumn(2); },
                                                        [] { deleteColumn(2); },
                                                        [] { openEditPicture(pictureOf({"G"})); }};
    for (const auto& change : changes) {
        openEditPicture(pictureOf(original));
        const std::vector<std::string> lentRows = editedRows();
        const RgbaView lent = lendEditPicture();
        std::atomic<bool> returned{false};
        std::vector<unsigned char> copy;
        std::thread copier([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            copy.assign(lent.bytes, lent.bytes + std::size_t{lent.width} * lent.height * 4);
            returned = true;
            returnEditPicture();
        });
        change();
        EXPECT_TRUE(returned);
        copier.join();
        const sf::Image unchanged = pictureOf(original);
        const RgbaView before = viewOf(unchanged);
        ASSERT_EQ(copy.size(), std::size_t{before.width} * before.height * 4);
        EXPECT_EQ(std::memcmp(copy.data(), before.bytes, copy.size()), 0);
        EXPECT_NE(editedRows(), lentRows);
    }
}

} // namespace
