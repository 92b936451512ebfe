// The editor's rules as a maker meets them: window mouse events and keys entered through the
// input door, on a small level, read back as rows of legend characters; then what the editor
// draws of it.
#include "app/input/door.h"
#include "support/harness.h"
#include "ui/edit/edit_draw.h"
#include "ui/edit/editor.h"
#include "world/blueprint_edit.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A 6-column level: a floor, the start above it at column 1.
const std::vector<std::string> smallLevel = {"", "", "", "", "",       "",      "", "",
                                             "", "", "", "", "",       "",      "", "",
                                             "", "", "", "", ".S....", "######"};

// The pixel at the middle of a tile, at the view's start.
int xAt(int column) {
    return column * tileSize + tileSize / 2;
}
int yAt(int row) {
    return row * tileSize + tileSize / 2;
}

Input key(sf::Keyboard::Key code, bool control = false, bool shift = false) {
    Input input;
    input.kind = Input::KeyPress;
    input.key = code;
    input.control = control;
    input.shift = shift;
    return input;
}

Input mouse(Input::Kind kind, int x, int y, sf::Mouse::Button button = sf::Mouse::Left,
            bool shift = false) {
    Input input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    input.button = button;
    input.shift = shift;
    return input;
}

// A press at one tile, moves through the others, and the release at the last.
std::vector<Input> drag(sf::Mouse::Button button, std::vector<TilePlace> places,
                        bool shift = false) {
    std::vector<Input> inputs;
    inputs.push_back(
        mouse(Input::ButtonPress, xAt(places[0].column), yAt(places[0].row), button, shift));
    for (const TilePlace& place : places) {
        inputs.push_back(mouse(Input::PointerMove, xAt(place.column), yAt(place.row)));
    }
    inputs.push_back(
        mouse(Input::ButtonRelease, xAt(places.back().column), yAt(places.back().row), button));
    return inputs;
}

// The level's last four rows as legend characters.
std::string lowRows() {
    std::string rows;
    for (int row = levelRows - 4; row < levelRows; ++row) {
        for (int column = 0; column < static_cast<int>(editPicture.width); ++column) {
            const BlueprintTile tile = pickTile({column, row});
            rows += ".#GBRS"[tile];
        }
        rows += row + 1 < levelRows ? "|" : "";
    }
    return rows;
}

class EditorRules : public ::testing::Test {
  protected:
    void SetUp() override {
        resetWithoutWindow();
        openEditPicture(blueprintFromRows(smallLevel));
        job = Job::Edit;
        resetEditor();
    }
    void TearDown() override { resetWithoutWindow(); }

    void enter(const std::vector<Input>& inputs) {
        for (const Input& input : inputs) {
            enterInput(input);
        }
    }
};

struct RuleCase {
    const char* what;
    std::vector<Input> inputs;
    const char* rows; // rows 18 to 21 afterwards
};

TEST_F(EditorRules, EachToolChangesTheLevelAsOneStepThatUndoesAndRedoes) {
    const std::string before = "......|......|.S....|######";
    const std::vector<RuleCase> cases = {
        {"a left drag paints the chosen tile on every tile of its way, even past a fast move",
         {key(sf::Keyboard::Num1), drag(sf::Mouse::Left, {{0, 18}})[0],
          mouse(Input::PointerMove, xAt(4), yAt(18)), mouse(Input::ButtonRelease, xAt(4), yAt(18))},
         "#####.|......|.S....|######"},
        {"a right drag erases", drag(sf::Mouse::Right, {{0, 21}, {2, 21}}),
         "......|......|.S....|...###"},
        {"Shift-drag fills a rectangle with the tile chosen by its key",
         {key(sf::Keyboard::Num3), drag(sf::Mouse::Left, {{2, 18}}, true)[0],
          mouse(Input::PointerMove, xAt(3), yAt(19)), mouse(Input::ButtonRelease, xAt(3), yAt(19))},
         "..BB..|..BB..|.S....|######"},
        {"painting a start moves the one start",
         {key(sf::Keyboard::Num5), drag(sf::Mouse::Left, {{4, 20}})[0],
          mouse(Input::ButtonRelease, xAt(4), yAt(20))},
         "......|......|....S.|######"},
        {"Insert adds an empty column at the pointer",
         {mouse(Input::PointerMove, xAt(1), yAt(20)), key(sf::Keyboard::Insert)},
         ".......|.......|..S....|#.#####"},
        {"Delete takes the pointer's column away",
         {mouse(Input::PointerMove, xAt(0), yAt(20)), key(sf::Keyboard::Delete)},
         ".....|.....|S....|#####"},
    };
    for (const RuleCase& rule : cases) {
        SetUp();
        ASSERT_EQ(lowRows(), before);
        enter(rule.inputs);
        EXPECT_EQ(lowRows(), rule.rows) << rule.what;
        enterInput(key(sf::Keyboard::Z, true));
        EXPECT_EQ(lowRows(), before) << rule.what << ": undone with Ctrl+Z";
        enterInput(key(sf::Keyboard::Y, true));
        EXPECT_EQ(lowRows(), rule.rows) << rule.what << ": redone with Ctrl+Y";
        enterInput(key(sf::Keyboard::Z, true));
        enterInput(key(sf::Keyboard::Z, true, true));
        EXPECT_EQ(lowRows(), rule.rows) << rule.what << ": redone with Ctrl+Shift+Z";
    }
}

TEST_F(EditorRules, NSnapsANearColourToItsTileAndLeavesOtherColoursAlone) {
    sf::Image picture = blueprintFromRows(smallLevel);
    picture.setPixel(2, 21, sf::Color(12, 20, 0));     // near black: meant as a wall
    picture.setPixel(3, 21, sf::Color(120, 120, 120)); // a maker's grey note: near no tile
    openEditPicture(picture);
    resetEditor();
    enter({mouse(Input::PointerMove, xAt(2), yAt(21)), key(sf::Keyboard::N),
           mouse(Input::PointerMove, xAt(3), yAt(21)), key(sf::Keyboard::N)});
    EXPECT_EQ(editPixelAt(2, 21), sf::Color::Black);
    EXPECT_EQ(editPixelAt(3, 21), sf::Color(120, 120, 120));
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_NE(editNotice.find("No near colour"), std::string::npos) << editNotice;
}

TEST_F(EditorRules, TheMiddleButtonPicksOnAClickAndDragsTheViewOnAMove) {
    openEditPicture(blueprintFromRows({std::string(60, '.'), std::string(60, '#')}));
    resetEditor();
    // A press released within four pixels picks the tile under it.
    enter({mouse(Input::ButtonPress, xAt(3), yAt(1), sf::Mouse::Middle),
           mouse(Input::PointerMove, xAt(3) + 4, yAt(1) - 4),
           mouse(Input::ButtonRelease, xAt(3) + 4, yAt(1) - 4, sf::Mouse::Middle)});
    EXPECT_EQ(chosenTile, BlueprintWall);
    EXPECT_EQ(editScrollX, 0);
    // A longer move drags the level along with the pointer, and picks nothing.
    enter({key(sf::Keyboard::Num6), mouse(Input::ButtonPress, 600, yAt(1), sf::Mouse::Middle),
           mouse(Input::PointerMove, 300, yAt(1)),
           mouse(Input::ButtonRelease, 300, yAt(1), sf::Mouse::Middle)});
    EXPECT_EQ(chosenTile, BlueprintEmpty);
    EXPECT_EQ(editScrollX, 300);
    // P picks too; the view never passes either end.
    enter({mouse(Input::PointerMove, xAt(0), yAt(0)), key(sf::Keyboard::P)});
    EXPECT_EQ(chosenTile, BlueprintEmpty);
    enterInput(key(sf::Keyboard::End));
    EXPECT_EQ(editScrollX, 60 * tileSize - windowWidth);
    Input wheel;
    wheel.kind = Input::Wheel;
    wheel.notches = 100;
    enterInput(wheel);
    EXPECT_EQ(editScrollX, 0);
}

TEST_F(EditorRules, TheLevelIsDrawnWithTheGamesPicturesAndTheBarBeneath) {
    openEditPicture(
        blueprintFromRows({"", "", "", "", "", "", "", "",      "",      "",      "",
                           "", "", "", "", "", "", "", "RRR.B", ".S..G", "#####", "#####"}));
    resetEditor();
    recordDrawing();
    drawEditor();
    // The level's ten walls and one crate, and a swatch of each in the palette.
    EXPECT_EQ(drawnPictures("wall").size(), 11u);
    EXPECT_EQ(drawnPictures("block").size(), 2u);
    // One spike ball, at its track's left end; the bot stands on the start, a tile above it.
    ASSERT_EQ(drawnPictures("enemy").size(), 2u); // the level's, and the palette's swatch
    EXPECT_EQ(drawnPictures("enemy")[0].x, 0);
    EXPECT_EQ(drawnPictures("enemy")[0].y, 18 * tileSize);
    // Its patrol: a thin line from the left end's middle to the right end's.
    const std::vector<std::string> drawn = describeDrawn();
    EXPECT_NE(std::find_if(drawn.begin(), drawn.end(),
                           [](const std::string& item) {
                               return item.rfind("rect (15, 554) 60x3", 0) == 0;
                           }),
              drawn.end());
    ASSERT_EQ(drawnPictures("player right").size(), 1u);
    EXPECT_EQ(drawnPictures("player right")[0].x, 1 * tileSize);
    EXPECT_EQ(drawnPictures("player right")[0].y, 18 * tileSize);
    // The status line says what is in hand and how wide the level is.
    bool widthShown = false;
    for (const DrawItem& item : drawnItems) {
        widthShown =
            widthShown || (item.kind == DrawText &&
                           item.text.toAnsiString().find("Width: 5 columns") != std::string::npos);
    }
    EXPECT_TRUE(widthShown);
}

} // namespace
