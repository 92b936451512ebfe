// The level editor as a level maker meets it: a new level opened from the template, painted
// with the real mouse and the number keys, test-played to its goal with Tab and a held key,
// saved with Ctrl+S, and then checked and played by the game itself.
#include "scenario.h"

#include "ui/edit/editor.h"
#include "world/legend.h"
#include "world/level.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The level painted over the template's empty sky: a floor along row `floorRow`, the start
// and a crate behind it on the floor, and a goal a few tiles to the start's right, so that a
// held D walks the bot into it. The template is one window wide: the view never scrolls.
const int floorRow = 7;
const int floorFrom = 2;
const int floorTo = 20;
const int standRow = floorRow - 1;
const int newStart = 5;
const int crateColumn = 3;
const int goalColumn = 10;
// The template's own start, which painting a start takes away.
const int templateStartColumn = 3;
const int templateStartRow = 19;

int centreOf(int tile) {
    return tile * tileSize + tileSize / 2;
}

const sf::Color swatchWhite(255, 255, 255);
const sf::Color chosenFrame(255, 220, 0);

// The palette in the bar: each swatch's white edge, and the frame around the chosen one
// (or around none when `chosen` is -1).
ScreenTest palette(int chosen) {
    return [chosen](const sf::Image& shot, std::string& seen) {
        for (int i = 0; i < paletteSize; ++i) {
            const int x = paletteLeft + i * paletteStep;
            if (shot.getPixel(x + 2, paletteTop + 2) != swatchWhite) {
                seen = "no white edge on swatch " + std::to_string(i + 1);
                return false;
            }
            const bool framed = shot.getPixel(x - 2, paletteTop + swatchSize / 2) == chosenFrame;
            if (framed != (i == chosen)) {
                seen = "swatch " + std::to_string(i + 1) + (framed ? " framed" : " not framed");
                return false;
            }
        }
        return true;
    };
}

// The bar of a test-play: the bar's own grey where the palette stands in the editor.
ScreenTest testPlayBar() {
    return [](const sf::Image& shot, std::string& seen) {
        const sf::Color at = shot.getPixel(paletteLeft + 2, paletteTop + 2);
        if (at != sf::Color(45, 45, 50)) {
            seen = "the bar's corner is not the bar's grey";
            return false;
        }
        return true;
    };
}

// The painted tiles as the editor draws them. The grid darkens a tile's top and left
// lines, so the sprites match a little less than wholly.
ScreenTest paintedLevel(const Art& art) {
    return [&art](const sf::Image& shot, std::string& seen) {
        const int feet = standRow * tileSize;
        for (int column : {floorFrom, (floorFrom + floorTo) / 2, floorTo}) {
            if (!spriteAt(shot, art.wall, column * tileSize, floorRow * tileSize, 0.85)) {
                seen = "no wall in column " + std::to_string(column) + " of the floor";
                return false;
            }
        }
        if (!spriteAt(shot, art.playerRight, newStart * tileSize, feet - tileSize, 0.85)) {
            seen = "the bot does not stand at the painted start";
            return false;
        }
        if (spriteAt(shot, art.playerRight, templateStartColumn * tileSize,
                     (templateStartRow - 1) * tileSize, 0.85)) {
            seen = "the bot still stands at the template's start";
            return false;
        }
        if (!spriteAt(shot, art.block, crateColumn * tileSize, feet, 0.85)) {
            seen = "no crate behind the start";
            return false;
        }
        const sf::Color goal = shot.getPixel(centreOf(goalColumn), centreOf(standRow));
        if (goal.g < 200 || goal.r > 100 || goal.b > 100) {
            seen = "no goal tile right of the start";
            return false;
        }
        return true;
    };
}

class Editor : public GameScenario {
  protected:
    // A number key chooses the tile, a click paints it.
    void paintOne(const std::string& key, int column, int row) {
        ASSERT_TRUE(game.tapKey(key));
        ASSERT_TRUE(game.movePointer(centreOf(column), centreOf(row)));
        ASSERT_TRUE(game.buttonDown(1));
        ASSERT_TRUE(game.buttonUp(1));
    }
    // Runs the game in the editor's folder until it ends by itself; its exit code.
    int runToEnd(GameProcess& job, const std::vector<std::string>& arguments) {
        int exitCode = -1;
        EXPECT_TRUE(job.startProgram(KELVANE_GAME_BINARY, {"DISPLAY"}, arguments, game.folder()));
        EXPECT_TRUE(job.waitForExit(exitCode, Millis(10000)));
        return exitCode;
    }
};

TEST_F(Editor, ANewLevelPaintedTestPlayedAndSavedIsOneTheGamePlays) {
    ASSERT_NO_FATAL_FAILURE(launch({}, nullptr, {"--edit", "new.png"}));
    const WindowSize size = game.windowSize();
    EXPECT_EQ(size.width, 1200);
    EXPECT_EQ(size.height, 720);
    // Not on disk yet: unsaved from the start.
    EXPECT_TRUE(game.waitForTitle("new.png* - Kelvane"));
    ASSERT_TRUE(game.waitForScreen("the palette with the wall chosen", palette(0)));

    // The floor: one drag along the row, a tile at a time.
    ASSERT_TRUE(game.tapKey("1"));
    ASSERT_TRUE(game.movePointer(centreOf(floorFrom), centreOf(floorRow)));
    ASSERT_TRUE(game.buttonDown(1));
    for (int column = floorFrom + 1; column <= floorTo; ++column) {
        ASSERT_TRUE(game.movePointer(centreOf(column), centreOf(floorRow)));
    }
    ASSERT_TRUE(game.buttonUp(1));
    ASSERT_NO_FATAL_FAILURE(paintOne("5", newStart, standRow));
    ASSERT_NO_FATAL_FAILURE(paintOne("3", crateColumn, standRow));
    ASSERT_NO_FATAL_FAILURE(paintOne("2", goalColumn, standRow));
    ASSERT_TRUE(game.movePointer(1100, 700));
    ASSERT_TRUE(game.waitForScreen("the painted level", paintedLevel(art)));
    ASSERT_TRUE(game.waitForScreen("the palette with the goal chosen", palette(1)));

    ASSERT_TRUE(game.pressUntil("Tab", "the test-play's bar", testPlayBar()));
    const ScreenTest backFromTheGoal = [](const sf::Image& shot, std::string& seen) {
        return palette(1)(shot, seen) && colourShown(chosenFrame, {320, 686, 500, 28}, 30,
                                                     "the notice of the goal")(shot, seen);
    };
    ASSERT_TRUE(
        game.pressUntil("d", "the editor back from the goal", backFromTheGoal, Millis(10000)));
    // The test-play changed nothing of the level.
    EXPECT_TRUE(game.waitForTitle("new.png* - Kelvane"));
    EXPECT_TRUE(game.waitForScreen("the painted level", paintedLevel(art)));

    ASSERT_TRUE(game.keyDown("Control_L"));
    ASSERT_TRUE(game.tapKey("s"));
    ASSERT_TRUE(game.keyUp("Control_L"));
    ASSERT_TRUE(game.waitForTitle("new.png - Kelvane"));
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    // The game's own words only: the window system may speak of vertical sync.
    EXPECT_EQ(game.errors().find("kelvane:"), std::string::npos) << game.errors();
    EXPECT_EQ(game.output().find("Mouse:"), std::string::npos) << game.output();
    EXPECT_FALSE(fs::exists(fs::path(game.folder()) / ".new.png.unsaved"));

    // The file holds the template with exactly the tiles painted, the old start gone.
    sf::Image saved, painted;
    ASSERT_TRUE(saved.loadFromFile((fs::path(game.folder()) / "new.png").string()));
    ASSERT_TRUE(
        painted.loadFromFile((fs::path(game.folder()) / "level editor" / "template.png").string()));
    for (int column = floorFrom; column <= floorTo; ++column) {
        painted.setPixel(column, floorRow, wallColor);
    }
    painted.setPixel(newStart, standRow, startColor);
    painted.setPixel(crateColumn, standRow, blockColor);
    painted.setPixel(goalColumn, standRow, goalColor);
    ASSERT_EQ(painted.getPixel(templateStartColumn, templateStartRow), startColor);
    painted.setPixel(templateStartColumn, templateStartRow, emptyColor);
    ASSERT_EQ(saved.getSize(), painted.getSize());
    for (unsigned y = 0; y < saved.getSize().y; ++y) {
        for (unsigned x = 0; x < saved.getSize().x; ++x) {
            ASSERT_EQ(saved.getPixel(x, y), painted.getPixel(x, y))
                << "column " << x << ", row " << y;
        }
    }

    GameProcess check;
    EXPECT_EQ(runToEnd(check, {"--check", "new.png"}), 0) << check.output() << check.errors();
    EXPECT_NE(check.output().find("\nNo problems: the level can be played.\n"), std::string::npos)
        << check.output();

    // The game opens on the saved level with nothing to say about it, and it is won as it was
    // in the test-play.
    GameProcess play;
    ASSERT_TRUE(play.startProgram(KELVANE_GAME_BINARY, {}, {"new.png"}, game.folder()));
    ASSERT_TRUE(play.findWindow());
    ASSERT_TRUE(play.waitForFirstFrame());
    ASSERT_TRUE(play.focus());
    ASSERT_TRUE(play.waitForScreen("the title screen", titleScreen(art)));
    EXPECT_EQ(play.errors().find("kelvane:"), std::string::npos) << play.errors();
    // Play shows the bot 210 pixels from the left edge: this level's view is not unscrolled.
    ASSERT_TRUE(play.pressUntil("space", "play", absent(titleScreen(art))));
    // The win panel's frames: its fill is judged over an unscrolled view, which this is not.
    const ScreenTest won = [](const sf::Image& shot, std::string& seen) {
        return barsShown(shot, winPanelBars, seen) && barsShown(shot, returnLinkBars, seen);
    };
    EXPECT_TRUE(play.pressUntil("d", "the win screen", won, Millis(10000)));
}

// The window's close button with unsaved changes: the work is kept at once and the question
// stands in the window, which stays open; Escape goes back to editing, and a second close
// request while asking ends the editor with exit 0, the copy kept.
TEST_F(Editor, TheCloseButtonAsksAndASecondCloseKeepsTheWork) {
    ASSERT_NO_FATAL_FAILURE(launch({}, nullptr, {"--edit", "new.png"}));
    const ScreenTest question = colourShown(sf::Color::Black, {200, 239, 800, 3}, 1500,
                                            "the frame of the question's panel");
    ASSERT_TRUE(game.waitForScreen("the palette with the wall chosen", palette(0)));
    ASSERT_NO_FATAL_FAILURE(paintOne("1", floorFrom, floorRow));
    ASSERT_TRUE(game.waitForScreen("no question", absent(question)));
    const fs::path copy = fs::path(game.folder()) / ".new.png.unsaved";

    game.requestClose();
    ASSERT_TRUE(game.waitForScreen("the close question", question));
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(game.running());
    ASSERT_TRUE(game.pressUntil("Escape", "the editor without the question", absent(question)));
    EXPECT_TRUE(game.waitForTitle("new.png* - Kelvane"));

    game.requestClose();
    ASSERT_TRUE(game.waitForScreen("the close question again", question));
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(game.errors().find("the unsaved changes are kept in"), std::string::npos)
        << game.errors();
    sf::Image kept;
    ASSERT_TRUE(kept.loadFromFile(copy.string()));
    EXPECT_EQ(kept.getPixel(floorFrom, floorRow), wallColor);
    EXPECT_FALSE(fs::exists(fs::path(game.folder()) / "new.png"));
}

} // namespace
