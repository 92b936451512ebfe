// The level a maker is working on: `kelvane LEVEL.png` plays a file from anywhere, without
// writing to it or to the usual blueprint, one that only its pixels show unplayable is said in
// the window and ends the game, and a level saved over the played file while the game runs is
// on the screen within two seconds, whether it is rewritten or renamed over.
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

// A named level whose header passes but whose pixels cannot be played opens the window all the
// same: the window says why until a key is pressed, and the game ends with the line on
// standard error and exit code 1.
TEST_F(LevelFile, ANamedLevelRefusedByItsPixelsIsSaidInTheWindowAndEndsWithOne) {
    std::vector<std::string> crowded = roomLevel(40);
    crowded[feetRow] = "S" + std::string(100001, 'B');
    crowded[feetRow + 1] = std::string(100002, '#');
    const struct {
        const char* level;
        std::vector<std::string> rows;
        bool damage; // a byte of its compressed pixels changed
        std::string line;
    } cases[] = {
        {"damaged.png", markedRoom(markersA), true,
         "kelvane: \"damaged.png\": damaged (IDAT: incorrect data check)\n"},
        {"crowded.png", crowded, false,
         "kelvane: \"crowded.png\": 100001 crates: too many to play (at most 100000)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        GameProcess refused;
        ASSERT_TRUE(refused.start({},
                                  [&](const std::string& folder, std::string& why) {
                                      const fs::path path = fs::path(folder) / c.level;
                                      if (!writeLevelPicture(path.string(), c.rows)) {
                                          why = "cannot write the level";
                                          return false;
                                      }
                                      if (c.damage) {
                                          // The compressed pixels end 16 bytes before the file does
                                          // (their CRC, then the end chunk).
                                          std::string bytes = bytesOf(path);
                                          bytes[bytes.size() - 20] ^= 0x10;
                                          std::ofstream(path, std::ios::binary | std::ios::trunc)
                                              << bytes;
                                      }
                                      return true;
                                  },
                                  {c.level}));
        ASSERT_TRUE(refused.findWindow());
        ASSERT_TRUE(refused.waitForFirstFrame());
        ASSERT_TRUE(refused.focus());
        std::string error;
        ASSERT_TRUE(art.load(refused.folder(), error)) << error;
        EXPECT_TRUE(refused.keepsShowing("no title screen", absent(titleScreen(art)),
                                         std::chrono::milliseconds(1000)));
        EXPECT_TRUE(refused.running());
        EXPECT_NE(refused.errors().find(c.line), std::string::npos) << refused.errors();
        ASSERT_TRUE(refused.tapKey("space"));
        int exitCode = -1;
        ASSERT_TRUE(refused.waitForExit(exitCode));
        EXPECT_EQ(exitCode, 1);
        // The line once, and no other word of the game's (the display's own notes aside).
        const std::string errors = refused.errors();
        EXPECT_NE(errors.find(c.line), std::string::npos) << errors;
        EXPECT_EQ(errors.find("kelvane:"), errors.rfind("kelvane:")) << errors;
    }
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
