// Test-play is the game itself: the shipped level's winning run, played from the editor's Tab
// instead of the title screen's Space, reaches the goal as many ticks after that press as it
// does in the game; and the editor comes back as it was left. No window, no display.
#include "app/edit/edit_session.h"
#include "app/input/door.h"
#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "ui/edit/editor.h"
#include "world/blueprint_edit.h"
#include "world/level.h"
#include "world/live_check.h"
#include "world/play_state.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace {

Input keyPress(sf::Keyboard::Key key, bool shift = false) {
    Input input;
    input.kind = Input::KeyPress;
    input.key = key;
    input.shift = shift;
    return input;
}

GameRun shippedRun() {
    GameRun run;
    std::string error;
    EXPECT_TRUE(readRunFile("level editor/winning run.txt", run, error)) << error;
    return run;
}

// The tick of the run's first Space, which leaves the title screen.
int spaceTick(const GameRun& run) {
    for (const RunItem& item : run.items) {
        if (item.key == sf::Keyboard::Space) {
            return item.tick;
        }
    }
    return -1;
}

// The run from its first Space on, that Space left out and its ticks counted from there.
GameRun afterSpace(const GameRun& run) {
    GameRun rest = run;
    const int space = spaceTick(run);
    rest.items.clear();
    bool skipped = false;
    for (RunItem item : run.items) {
        if (!skipped && item.key == sf::Keyboard::Space) {
            skipped = true;
            continue;
        }
        if (item.tick >= space) {
            item.tick -= space;
            rest.items.push_back(item);
        }
    }
    return rest;
}

void openShippedLevelInEditor() {
    resetWithoutWindow();
    job = Job::Edit;
    std::ostringstream err;
    ASSERT_TRUE(openEditFile(blueprintPath, "level editor/template.png", err)) << err.str();
    resetEditor();
}

TEST(TestPlay, TheWinningRunReachesTheGoalAsManyTicksAfterTabAsAfterSpaceInTheGame) {
    const GameRun run = shippedRun();
    const auto won = [] { return levelWon; };

    // In the game: from the title screen, through Space.
    resetWithoutWindow();
    startFresh(ScriptedStart);
    const int gameTicks = playRun(run, 3000, won);
    ASSERT_TRUE(levelWon);
    const int afterSpaceInGame = gameTicks - spaceTick(run);

    // In the editor: a change first, the view moved, then Tab.
    openShippedLevelInEditor();
    paintTile({0, 0}, BlueprintWall);
    enterInput(keyPress(sf::Keyboard::End));
    const int view = editScrollX;
    enterInput(keyPress(sf::Keyboard::Tab));
    serveEditor();
    ASSERT_TRUE(testPlaying);
    EXPECT_FALSE(onTitleScreen);
    const int editorTicks = playRun(afterSpace(run), 3000, won);
    ASSERT_TRUE(levelWon);
    EXPECT_EQ(editorTicks, afterSpaceInGame);

    // Reaching the goal hands the window back: the same view, the change still undoable.
    serveEditor();
    EXPECT_FALSE(testPlaying);
    EXPECT_EQ(editScrollX, view);
    EXPECT_TRUE(editUnsaved());
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_TRUE(undoEdit());
    EXPECT_EQ(pickTile({0, 0}), BlueprintEmpty);
    resetWithoutWindow();
}

TEST(TestPlay, TabOrBackToMenuReturnsAndALevelWithoutAStartIsNotPlayed) {
    openShippedLevelInEditor();
    enterInput(keyPress(sf::Keyboard::Tab));
    serveEditor();
    ASSERT_TRUE(testPlaying);
    // In play the game's keys play; Tab is the editor's.
    enterInput(keyPress(sf::Keyboard::D));
    ticks(5);
    EXPECT_TRUE(moveRightHeld);
    enterInput(keyPress(sf::Keyboard::Tab));
    serveEditor();
    EXPECT_FALSE(testPlaying);

    // The pause screen's "Back to Menu", clicked with the window's own mouse events, returns too.
    enterInput(keyPress(sf::Keyboard::Tab));
    serveEditor();
    ASSERT_TRUE(testPlaying);
    ticks(20);
    enterInput(keyPress(sf::Keyboard::Escape));
    ticks(1);
    ASSERT_TRUE(paused);
    Input click;
    click.kind = Input::ButtonPress;
    click.x = 200;
    click.y = 80;
    enterInput(click);
    serveEditor();
    EXPECT_FALSE(testPlaying);
    EXPECT_FALSE(paused);

    // Without a start there is nothing to play: a notice says so.
    const LevelSummary summary = liveCheck().summary;
    const TilePlace start = {summary.startColumn, summary.startRow};
    paintTile(start, BlueprintEmpty);
    enterInput(keyPress(sf::Keyboard::Tab));
    serveEditor();
    EXPECT_FALSE(testPlaying);
    EXPECT_NE(editNotice.find("No start"), std::string::npos) << editNotice;
    resetWithoutWindow();
}

Input pointerAt(int x, int y) {
    Input input;
    input.kind = Input::PointerMove;
    input.x = x;
    input.y = y;
    return input;
}

TEST(TestPlay, ShiftTabStandsTheBotOnTheColumnUnderThePointer) {
    openShippedLevelInEditor();
    const LevelSummary before = liveCheck().summary;
    // The first column right of the start's with nothing in it (a pit), and one with a floor.
    int pit = -1;
    for (int column = before.startColumn; pit < 0 && column < before.columns; ++column) {
        bool empty = true;
        for (int row = 0; row < levelRows; ++row) {
            empty = empty && pickTile({column, row}) == BlueprintEmpty;
        }
        pit = empty ? column : -1;
    }
    ASSERT_GE(pit, 0);
    const int floor = before.startColumn + 3;

    editScrollX = (pit - 10) * tileSize; // the pit in view
    enterInput(pointerAt((pit * tileSize - editScrollX) + 5, 300));
    enterInput(keyPress(sf::Keyboard::Tab, true));
    serveEditor();
    EXPECT_FALSE(testPlaying);
    EXPECT_NE(editNotice.find("Nothing to stand on in column " + std::to_string(pit)),
              std::string::npos)
        << editNotice;

    editScrollX = 0;
    enterInput(pointerAt(floor * tileSize + 5, 100));
    enterInput(keyPress(sf::Keyboard::Tab, true));
    serveEditor();
    ASSERT_TRUE(testPlaying);
    // The bot stands in that column (play keeps it 210 pixels from the view's left edge), its
    // feet on a wall or a crate.
    EXPECT_EQ(player.x - scrollX, floor * tileSize);
    const int feetRow = static_cast<int>(player.y) / tileSize + 2;
    const BlueprintTile under = pickTile({floor, feetRow});
    EXPECT_TRUE(under == BlueprintWall || under == BlueprintBlock) << feetRow;
    // The blueprint's own start has not moved.
    enterInput(keyPress(sf::Keyboard::Tab));
    serveEditor();
    EXPECT_EQ(liveCheck().summary.startColumn, before.startColumn);
    EXPECT_EQ(liveCheck().summary.startRow, before.startRow);
    EXPECT_FALSE(editUnsaved());
    resetWithoutWindow();
}

} // namespace
