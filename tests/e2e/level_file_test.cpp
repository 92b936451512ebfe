// The level a maker is working on: `kelvane LEVEL.png` plays a file from anywhere, without
// writing to it or to the usual blueprint, and a level saved over the played file while the
// game runs is on the screen within two seconds, whether it is rewritten or renamed over.
#include "scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Marker walls hang in one row at a few columns, far enough apart to be told apart; their
// screen x then names the level on screen. Two rooms, markers in different rows and places.
struct Markers {
    int row;
    std::vector<int> columns;
};
const Markers markersA{3, {2, 9, 17, 30}};
const Markers markersB{6, {5, 13, 25, 36}};

std::vector<std::string> markedRoom(const Markers& markers) {
    std::vector<std::string> rows = roomLevel(40);
    for (int column : markers.columns) {
        rows[markers.row][column] = '#';
    }
    rows[feetRow][35] = 'G'; // a level with nothing wrong: the game says nothing about it
    return rows;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The play field shows these markers and no walls in the other room's marker row.
ScreenTest showsRoom(const Art& art, const Markers& shown, const Markers& other) {
    return [&art, shown, other](const sf::Image& shot, std::string& seen) {
        std::vector<int> expected;
        for (int column : shown.columns) {
            expected.push_back(column * 30);
        }
        const std::vector<int> found = findSpriteInRow(shot, art.wall, shown.row * 30);
        const std::vector<int> stray = findSpriteInRow(shot, art.wall, other.row * 30);
        seen = "walls in row " + std::to_string(shown.row) + " at";
        for (int x : found) {
            seen += " " + std::to_string(x);
        }
        seen += ", " + std::to_string(stray.size()) + " in row " + std::to_string(other.row);
        return found == expected && stray.empty();
    };
}

class LevelFile : public GameScenario {};

TEST_F(LevelFile, PlaysTheFileNamedOnTheCommandLineAndWritesToNoLevel) {
    const fs::path level = "my levels/marked room.png";
    std::string blueprintBefore;
    std::string levelBefore;
    ASSERT_NO_FATAL_FAILURE(
        launch({},
               [&](const std::string& folder, std::string& why) {
                   fs::create_directory(fs::path(folder) / "my levels");
                   if (!writeLevelPicture(fs::path(folder) / level, markedRoom(markersA))) {
                       why = "cannot write the level";
                       return false;
                   }
                   blueprintBefore = bytesOf(fs::path(folder) / "level editor/blueprint.png");
                   levelBefore = bytesOf(fs::path(folder) / level);
                   return true;
               },
               {level.string()}));
    ASSERT_NO_FATAL_FAILURE(startPlay());

    EXPECT_TRUE(game.waitForScreen("the marked room", showsRoom(art, markersA, markersB)));
    EXPECT_TRUE(spriteAt(game.capture(), art.playerRight, startX, startY));

    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(game.errors().find("kelvane:"), std::string::npos) << game.errors();
    EXPECT_EQ(bytesOf(fs::path(game.folder()) / "level editor/blueprint.png"), blueprintBefore);
    EXPECT_EQ(bytesOf(fs::path(game.folder()) / level), levelBefore);
}

enum SaveStyle { InPlace, RenameOver };

class SaveWhilePlaying : public GameScenario, public ::testing::WithParamInterface<SaveStyle> {};

TEST_P(SaveWhilePlaying, TheNewLevelIsInPlayWithinTwoSeconds) {
    ASSERT_NO_FATAL_FAILURE(launch(markedRoom(markersA)));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    ASSERT_TRUE(game.waitForScreen("room A", showsRoom(art, markersA, markersB)));

    const fs::path blueprint = fs::path(game.folder()) / "level editor/blueprint.png";
    const fs::path beside = fs::path(game.folder()) / "level editor/.blueprint-new.png";
    const auto saved = std::chrono::steady_clock::now();
    if (GetParam() == InPlace) {
        ASSERT_TRUE(writeLevelPicture(blueprint, markedRoom(markersB)));
    } else {
        ASSERT_TRUE(writeLevelPicture(beside, markedRoom(markersB)));
        fs::rename(beside, blueprint);
    }
    EXPECT_TRUE(
        game.waitForScreen("room B", showsRoom(art, markersB, markersA), Millis(2000 * timeScale)));
    EXPECT_LE(std::chrono::steady_clock::now() - saved, Millis(2000 * timeScale));
    // Restarted at the new level's start, in play.
    EXPECT_TRUE(
        game.waitForScreen("the bot at its start", [&](const sf::Image& shot, std::string&) {
            return spriteAt(shot, art.playerRight, startX, startY);
        }));
    EXPECT_TRUE(game.running());
}

INSTANTIATE_TEST_SUITE_P(Styles, SaveWhilePlaying, ::testing::Values(InPlace, RenameOver),
                         [](const ::testing::TestParamInfo<SaveStyle>& info) {
                             return std::string(info.param == InPlace ? "InPlace" : "RenameOver");
                         });

} // namespace
