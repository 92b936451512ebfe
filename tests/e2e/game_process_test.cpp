// The fixture's own promises: a test that fails half way, with the game running, leaves
// neither the game nor its scratch folder behind, and that folder lies under TMPDIR; a game
// that ends before its window appears is reported with how it ended, which stays known.
#include "game_process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// What the failing test saw before it stopped; EXPECT_FATAL_FAILURE takes no locals.
std::string scratchSeen;
pid_t gameSeen = -1;

void failWithTheGameRunning() {
    GameProcess game;
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.findWindow());
    scratchSeen = game.folder();
    gameSeen = game.pid();
    ASSERT_TRUE(false) << "a failure while the game runs";
}

TEST(GameProcess, AFailedTestStopsTheGameAndRemovesItsScratchFolder) {
    EXPECT_FATAL_FAILURE(failWithTheGameRunning(), "a failure while the game runs");
    ASSERT_FALSE(scratchSeen.empty()) << "the game never got as far as its window";

    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    EXPECT_TRUE(fs::equivalent(fs::path(scratchSeen).parent_path(), temp, error))
        << scratchSeen << " is not in the temporary directory " << temp;

    const bool folderLeft = fs::exists(scratchSeen);
    fs::remove_all(scratchSeen, error);
    EXPECT_FALSE(folderLeft) << scratchSeen << " outlived the test";

    // Reaped already (ECHILD) means the fixture stopped and collected the game.
    const pid_t collected = waitpid(gameSeen, nullptr, WNOHANG);
    if (collected == 0) {
        kill(gameSeen, SIGKILL);
        waitpid(gameSeen, nullptr, 0);
    }
    EXPECT_EQ(collected, -1) << "the game outlived the test";
}

TEST(GameProcess, AGameEndedBeforeItsWindowSaysHowAndKeepsItsExitCode) {
    GameProcess game;
    ASSERT_TRUE(game.start({}, nullptr, {"--no-such-option"}));
    const ::testing::AssertionResult found = game.findWindow();
    ASSERT_FALSE(found);
    EXPECT_NE(std::string(found.message()).find("exited with code 2 before its window appeared"),
              std::string::npos)
        << found.message();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 2);
}

} // namespace
