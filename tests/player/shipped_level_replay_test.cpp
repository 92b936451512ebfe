// The shipped levels stay winnable: the blueprint's winning run and the run beside each level
// of the set play the real game from the title screen to the goal without a scratch, with
// no window and no display.
#include "app/loop/headless.h"
#include "app/verify.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/play.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ShippedLevel, ItsWinningRunVerifiesToTheGoalUnharmed) {
    // The run file says how it ended; --verify plays it and compares.
    GameRun shipped;
    std::string error;
    ASSERT_TRUE(readRunFile("level editor/winning run.txt", shipped, error)) << error;
    ASSERT_TRUE(shipped.endWritten);
    EXPECT_GE(shipped.end.goalTick, 0);
    EXPECT_EQ(shipped.end.damages, 0);

    resetWithoutWindow(); // back in the repository root, where the real blueprint lies
    std::ostringstream out, err;
    const int code =
        verifyRun("level editor/winning run.txt", "level editor/blueprint.png", out, err);
    EXPECT_EQ(code, 0) << out.str() << err.str();
    EXPECT_EQ(err.str(), "");
    // One line, the end as recorded: no note of another level, the same goal tick.
    EXPECT_EQ(out.str().find('\n'), out.str().size() - 1) << out.str();
    EXPECT_NE(
        out.str().find("reached the goal at tick " + std::to_string(shipped.end.goalTick) + " "),
        std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find(", as recorded\n"), std::string::npos) << out.str();
}

TEST(LevelSet, EveryLevelHasAWinningRunThatReachesTheGoalAsRecorded) {
    // Found by listing the folder, so a level added to the set is held to this too.
    std::vector<std::filesystem::path> levels;
    for (const auto& entry : std::filesystem::directory_iterator("level editor/levels")) {
        if (entry.path().extension() == ".png") {
            levels.push_back(entry.path());
        }
    }
    std::sort(levels.begin(), levels.end());
    // The world: three chapters of levels and the finale.
    ASSERT_GE(levels.size(), 24u);
    for (const std::filesystem::path& level : levels) {
        std::filesystem::path run = level;
        run.replace_extension(".txt");
        ASSERT_TRUE(std::filesystem::is_regular_file(run)) << level << " has no winning run";
        GameRun recorded;
        std::string error;
        ASSERT_TRUE(readRunFile(run.string(), recorded, error)) << error;
        EXPECT_TRUE(recorded.endWritten && recorded.end.goalTick >= 0 && recorded.end.damages == 0)
            << run;

        resetWithoutWindow();
        std::ostringstream out, err;
        EXPECT_EQ(verifyRun(run.string(), level.string(), out, err), 0) << out.str() << err.str();
        // No note of another level: the run was made on this very picture.
        EXPECT_EQ(out.str().rfind("reached the goal at tick ", 0), 0u)
            << level << ": " << out.str();
        EXPECT_NE(out.str().find(", as recorded\n"), std::string::npos) << out.str();
    }
    // Verifying points the game at the level it played; the next test plays the blueprint.
    levelPath = blueprintPath;
}

TEST(LevelSet, TheWorldClosesWithTheShippedLevelItself) {
    // The finale is a copy of the blueprint, so the two must not drift apart: a change to
    // one is a change to both, and the copy's run names the copy.
    std::vector<std::filesystem::path> levels;
    for (const auto& entry : std::filesystem::directory_iterator("level editor/levels")) {
        if (entry.path().extension() == ".png") {
            levels.push_back(entry.path());
        }
    }
    ASSERT_FALSE(levels.empty());
    const std::filesystem::path finale = *std::max_element(levels.begin(), levels.end());
    sf::Image copy, blueprint;
    ASSERT_TRUE(copy.loadFromFile(finale.string()));
    ASSERT_TRUE(blueprint.loadFromFile("level editor/blueprint.png"));
    ASSERT_EQ(copy.getSize(), blueprint.getSize()) << finale;
    EXPECT_TRUE(std::equal(copy.getPixelsPtr(),
                           copy.getPixelsPtr() + copy.getSize().x * copy.getSize().y * 4,
                           blueprint.getPixelsPtr()))
        << finale << " is not the blueprint's picture";

    std::filesystem::path run = finale;
    run.replace_extension(".txt");
    GameRun recorded;
    std::string error;
    ASSERT_TRUE(readRunFile(run.string(), recorded, error)) << error;
    EXPECT_EQ(recorded.levelName, finale.filename().string());
}

TEST(LevelWithoutDisplay, ABlueprintLoadsAndPlaysWithNoWindowAtAll) {
    // Checking, previewing and verifying levels run where no desktop is.
    unsetenv("DISPLAY");
    resetWithoutWindow();
    loadLevelFromRows({"", "", "S  G", "####"});
    EXPECT_EQ(walls.size(), 4u);
    EXPECT_EQ(goalTiles.size(), 1u);
    startPlay();
    recordDrawing();
    ticks(3);
    EXPECT_EQ(drawnPictures("wall").size(), 3u * 4u);
    EXPECT_EQ(window, nullptr);
}

} // namespace
