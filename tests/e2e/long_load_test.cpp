// A level at the game's limits takes seconds to read: a close request sent while it loads at
// start-up, or while a save of it reloads, still ends the game with exit code 0 at once (the
// 5 s here only guards against a hang; the bench measures how soon).
#include "game_process.h"

#include "support/png_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const Millis closeGuard(5000);

// 2,000,000 columns: a floor of two million walls, a million one-tile spike-ball tracks above
// it, a start and a goal. A palette PNG: the file stays small, the picture is 176 MB of pixels.
bool writeLevelAtTheLimits(const std::string& folder, std::string& why) {
    constexpr unsigned columns = 2000000;
    PngContents contents;
    contents.layout = {"limits", PNG_COLOR_TYPE_PALETTE, 8, false, columns, 22, 5, 0, false, false};
    // Empty, wall, track, start, goal.
    contents.palette = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
    contents.rows.assign(22, Bytes(columns, 0));
    std::fill(contents.rows[21].begin(), contents.rows[21].end(), 1);
    for (unsigned x = 10; x < columns - 2; x += 2) {
        contents.rows[20][x] = 2;
    }
    contents.rows[20][7] = 3;
    contents.rows[19][columns - 1] = 4;
    const Bytes png = writePng(contents);
    std::ofstream file(fs::path(folder) / "level editor" / "blueprint.png", std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    if (png.empty() || !file) {
        why = "cannot write the level";
        return false;
    }
    return true;
}

TEST(LongLoad, ACloseRequestDuringTheFirstLoadEndsTheGame) {
    GameProcess game;
    ASSERT_TRUE(game.start({}, writeLevelAtTheLimits));
    ASSERT_TRUE(game.findWindow());
    // Nothing drawn yet: the level is still being read.
    ASSERT_TRUE(driver::isBlack(game.pixel(600, 330))) << "the level loaded before the close";
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode, closeGuard));
    EXPECT_EQ(exitCode, 0);
    // A level with nothing wrong, read or dropped: the game says nothing of its own.
    EXPECT_EQ(game.errors().find("kelvane:"), std::string::npos) << game.errors();
}

TEST(LongLoad, ACloseRequestDuringAReloadEndsTheGame) {
    GameProcess game;
    ASSERT_TRUE(game.start({}, writeLevelAtTheLimits));
    ASSERT_TRUE(game.findWindow());
    ASSERT_TRUE(game.waitForFirstFrame(Millis(60000)));
    // A save: the game reads the file once it has looked the same for 300 ms, between 500 and
    // 750 ms after the change; the read then takes seconds.
    const fs::path blueprint = fs::path(game.folder()) / "level editor" / "blueprint.png";
    fs::last_write_time(blueprint, fs::file_time_type::clock::now());
    std::this_thread::sleep_for(Millis(900));
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode, closeGuard));
    EXPECT_EQ(exitCode, 0);
    // A level with nothing wrong, read or dropped: the game says nothing of its own.
    EXPECT_EQ(game.errors().find("kelvane:"), std::string::npos) << game.errors();
}

} // namespace
