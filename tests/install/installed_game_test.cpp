// The installed game as a player meets it, started from an unrelated folder with a home of
// its own: it makes the player's Kelvane folder when it plays and only then, plays the level
// the player changed there, keeps it through a reinstall and shows it on the win screen.
#include "e2e/game_process.h"
#include "e2e/scenario.h"
#include "e2e/screen_checks.h"

#include "common/state.h"
#include "support/harness.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names of the entries in a folder; empty when it cannot be read.
std::set<std::string> entriesOf(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string listed(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += " \"" + name + "\"";
    }
    return text.empty() ? " nothing" : text;
}

// Every shipped level file is in the player's folder byte for byte, and nothing else is,
// except the files named in `own`, which hold the player's bytes; a shipped folder (the
// level set) is held to the same, file by file.
::testing::AssertionResult shippedFilesCopied(const fs::path& shipped, const fs::path& player,
                                              const std::map<std::string, std::string>& own) {
    const std::set<std::string> expected = entriesOf(shipped);
    if (expected.empty()) {
        return ::testing::AssertionFailure() << "the install ships no level files in " << shipped;
    }
    const std::set<std::string> found = entriesOf(player);
    if (found != expected) {
        return ::testing::AssertionFailure()
               << player << " holds" << listed(found) << "; the install ships" << listed(expected);
    }
    for (const std::string& name : expected) {
        if (fs::is_directory(shipped / name)) {
            const ::testing::AssertionResult inside =
                shippedFilesCopied(shipped / name, player / name, {});
            if (!inside) {
                return inside;
            }
            continue;
        }
        const auto kept = own.find(name);
        const std::string want = kept == own.end() ? readBytes(shipped / name) : kept->second;
        if (readBytes(player / name) != want) {
            return ::testing::AssertionFailure()
                   << "\"" << name << "\" in the player's folder is not "
                   << (kept == own.end() ? "the shipped file" : "the player's own file");
        }
    }
    return ::testing::AssertionSuccess();
}

// Where the win screen's sixth line, the Kelvane folder, is drawn: the panel's width, from
// below the line above's letters (which end at y 348) to above the line below's (from 376),
// so a folder's descenders count too.
const Rect folderLine{250, 350, 703, 26};

int differingPixels(const sf::Image& a, const sf::Image& b, const Rect& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const sf::Color p = a.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            const sf::Color q = b.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            count += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    }
    return count;
}

// The window's alpha says nothing about what is seen: colours compare by RGB.
int blackPixels(const sf::Image& shot, const Rect& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const sf::Color p = shot.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            count += p.r == 0 && p.g == 0 && p.b == 0;
        }
    }
    return count;
}

// A room whose goal is the tile right of the bot's start: holding D wins at once.
std::vector<std::string> goalBesideTheStart() {
    std::vector<std::string> rows = roomLevel();
    rows[feetRow][startColumn + 1] = 'G';
    return rows;
}

class InstalledGame : public ::testing::Test {
  protected:
    void SetUp() override {
        std::error_code error;
        std::string pattern =
            (fs::temp_directory_path(error) / "kelvane-installed-XXXXXX").string();
        ASSERT_FALSE(error) << "no temporary directory: " << error.message();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a folder like " << pattern;
        root.path = pattern;
        prefix = root.path / "prefix";
        home = root.path / "home";
        // Under the home folder, so that the win screen shows it with "~"; made by the game.
        dataHome = home / "data";
        ASSERT_TRUE(fs::create_directory(home, error)) << error.message();
        ASSERT_TRUE(install());
    }

    // What `make install` does with the plain build, into the scratch prefix.
    ::testing::AssertionResult install() {
        return runTool({KELVANE_CMAKE, "--install", KELVANE_BUILD_DIR, "--prefix", prefix.string()},
                       Millis(60000));
    }

    fs::path shippedLevelFolder() const { return prefix / "share" / "kelvane" / "level editor"; }
    fs::path playerLevelFolder() const { return dataHome / "kelvane" / "level editor"; }

    fs::path program() const { return prefix / "bin" / "kelvane"; }
    // This test's home and data folders instead of the user's.
    std::vector<std::string> environment() const {
        return {"HOME=" + home.string(), "XDG_DATA_HOME=" + dataHome.string(),
                "XDG_CONFIG_HOME=" + (home / ".config").string(),
                "XDG_CACHE_HOME=" + (home / ".cache").string()};
    }

    // Starts the installed program in an empty folder of its own, with this test's
    // environment, and waits for its title screen. Use with ASSERT_NO_FATAL_FAILURE.
    void launch() {
        ASSERT_TRUE(game.startProgram(program().string(), environment()));
        ASSERT_TRUE(game.findWindow());
        ASSERT_TRUE(game.waitForFirstFrame());
        ASSERT_TRUE(game.focus());
        std::string error;
        ASSERT_TRUE(art.load((prefix / "share" / "kelvane").string(), error)) << error;
        ASSERT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));
    }

    // The window system's close request; the game ends cleanly and says nothing wrong.
    void closeGame() {
        game.requestClose();
        int exitCode = -1;
        ASSERT_TRUE(game.waitForExit(exitCode));
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(game.errors().find("kelvane:"), std::string::npos) << game.errors();
    }

    // This build's own drawing of the win screen over `rows` won with D, with the installed
    // pictures and font and `folder` as the Kelvane folder.
    sf::Image winScreenDrawnHere(const std::vector<std::string>& rows, const std::string& folder) {
        resetHarness();
        assetsFolder = (prefix / "share" / "kelvane" / "assets").string();
        EXPECT_TRUE(uiFont.loadFromFile(assetPath("arial.ttf")));
        loadLevelFromRows(rows);
        startPlay();
        pressKey(sf::Keyboard::D);
        for (int tickCount = 0; tickCount < 100 && !levelWon; ++tickCount) {
            tick();
        }
        releaseKey(sf::Keyboard::D);
        EXPECT_TRUE(levelWon) << "holding D did not win here either";
        kelvaneFolder = folder;
        tick();
        return captureWindow();
    }

    void TearDown() override {
        if (HasFailure() && !game.screenshotKept() && game.window() != 0 && game.running()) {
            ADD_FAILURE() << "the window after the failure: "
                          << game.keepScreenshot(game.capture(), "after-the-failure");
        }
    }

    // Removes the prefix, the home and the data folder however the test ends; declared
    // before the game, which thus stops before they go.
    struct ScratchRoot {
        fs::path path;
        ~ScratchRoot() {
            std::error_code ignored;
            if (!path.empty()) {
                fs::remove_all(path, ignored);
            }
        }
    } root;
    fs::path prefix, home, dataHome;
    GameProcess game;
    Art art;
};

TEST_F(InstalledGame, FirstStartFromAnotherFolderMakesTheKelvaneFolder) {
    ASSERT_NO_FATAL_FAILURE(launch());

    EXPECT_TRUE(shippedFilesCopied(shippedLevelFolder(), playerLevelFolder(), {}));
    EXPECT_EQ(entriesOf(dataHome), std::set<std::string>{"kelvane"});
    EXPECT_EQ(entriesOf(dataHome / "kelvane"), std::set<std::string>{"level editor"});
    // The folder it was started in holds what the test put there, its standard error.
    EXPECT_EQ(entriesOf(game.folder()), std::set<std::string>{".stderr"});
    ASSERT_NO_FATAL_FAILURE(closeGame());
}

TEST_F(InstalledGame, CommandsThatOnlyReadMakeNoKelvaneFolder) {
    const std::string given = (shippedLevelFolder() / "blueprint.png").string();
    // The shipped run names its level, found beside it.
    const std::string shippedRun = (shippedLevelFolder() / "winning run.txt").string();
    const std::string preview = (root.path / "look.png").string();
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                      {"--version"},
                                                      {"--check", given},
                                                      {"--check"},
                                                      {"--preview", preview},
                                                      {"--verify", shippedRun}}) {
        GameProcess job;
        ASSERT_TRUE(job.startProgram(program().string(), environment(), arguments));
        int exitCode = -1;
        ASSERT_TRUE(job.waitForExit(exitCode));
        EXPECT_EQ(exitCode, 0) << arguments[0] << ": " << job.errors();
        EXPECT_FALSE(fs::exists(dataHome)) << arguments[0] << " made " << dataHome;
    }
    EXPECT_TRUE(fs::exists(preview));
}

TEST_F(InstalledGame, WithoutItsDataTheGameSaysSoInOneLineAndOpensNoWindow) {
    std::error_code error;
    fs::remove_all(prefix / "share" / "kelvane", error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(game.startProgram(program().string(), environment()));
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 1);
    const std::string said = "kelvane: cannot find the game's data: none of the current folder "
                             "(" +
                             game.folder() + "), the folder above the program (" + prefix.string() +
                             ") and " + (prefix / "share" / "kelvane").string() +
                             " holds \"assets\" and \"level editor\"; start kelvane in the "
                             "folder that holds them, such as the root of a clone of its source "
                             "(or run make play there)\n";
    EXPECT_EQ(game.errors(), said);
    EXPECT_EQ(game.window(), 0u);
    EXPECT_FALSE(fs::exists(dataHome));
}

TEST_F(InstalledGame, WhereNoKelvaneFolderCanBeMadeTheShippedLevelIsPlayed) {
    // A file where the data folder would be: not even root makes a folder inside it.
    std::ofstream(dataHome) << "not a folder";
    ASSERT_TRUE(game.startProgram(program().string(), environment(), {"--check"}));
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    const std::string level = "level: " + (shippedLevelFolder() / "blueprint.png").string() + "\n";
    EXPECT_EQ(game.output().substr(0, level.size()), level);
    EXPECT_EQ(exitCode, 0) << game.errors();
}

// The Kelvane folder as a player leaves it after the first start (checked above): their
// own level in place of the shipped blueprint and the other files deleted.
TEST_F(InstalledGame, ThePlayersLevelIsPlayedKeptThroughAReinstallAndItsFolderShownOnWinning) {
    const std::vector<std::string> rows = goalBesideTheStart();
    const fs::path blueprint = playerLevelFolder() / "blueprint.png";
    std::error_code error;
    fs::create_directories(playerLevelFolder(), error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(blueprintFromRows(rows).saveToFile(blueprint.string()));
    const std::string playersBytes = readBytes(blueprint);
    ASSERT_NE(playersBytes, readBytes(shippedLevelFolder() / "blueprint.png"));
    ASSERT_TRUE(install());

    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(game.pressUntil("space", "the play field", playField(art)));
    std::string seen;
    EXPECT_TRUE(fillOverBackground(game.capture(), art, sf::Color(0, 255, 0, 170),
                                   {{(startColumn + 1) * 30 + 15, feetRow * 30 + 15}}, seen))
        << "the player's goal square: " << seen;
    ASSERT_TRUE(game.pressUntil("d", "the win screen", winScreen(art)));
    const sf::Image shot = game.capture();
    ASSERT_NO_FATAL_FAILURE(closeGame());

    EXPECT_TRUE(shippedFilesCopied(shippedLevelFolder(), playerLevelFolder(),
                                   {{"blueprint.png", playersBytes}}));

    // The line compares byte for byte with this build's own drawing of the folder the
    // game was given, and differs from the drawing of the folder it would use by default.
    const sf::Image expected = winScreenDrawnHere(rows, "~/data/kelvane");
    const sf::Image usual = winScreenDrawnHere(rows, "~/.local/share/kelvane");
    window->setVisible(false); // no later game's window lies under it
    ASSERT_GT(blackPixels(expected, folderLine), 50) << "no text drawn in the line here";
    ASSERT_GT(differingPixels(expected, usual, folderLine), 50)
        << "the line does not tell the two folders apart";
    const int misses = differingPixels(shot, expected, folderLine);
    EXPECT_EQ(misses, 0) << "the win screen's folder line differs from \"~/data/kelvane\" as "
                            "drawn here\n  the game's: "
                         << game.keepScreenshot(shot, "game")
                         << "\n  drawn here: " << game.keepScreenshot(expected, "expected");
}

} // namespace
