// A level at the game's limits takes seconds to read: a close request sent while it loads at
// start-up, or while a save of it reloads, and a ghost's run as long as a run may be while
// it is traced, still ends the game with exit code 0 at once (the 5 s here only guards
// against a hang; the bench measures how soon).
#include "game_process.h"
#include "screen_checks.h"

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

// The longest run a run file may hold, a tick at a time to its last tick, the bot standing:
// its trace takes seconds, and is played in the open window.
bool writeLongestRun(const std::string& folder, std::string& why) {
    std::ofstream file(fs::path(folder) / "long run.txt", std::ios::binary);
    file << "0 Space\n";
    for (int tick = 1; tick <= 2541176; ++tick) {
        file << tick << " Other\n";
    }
    if (!file) {
        why = "cannot write the run";
        return false;
    }
    return true;
}

TEST(LongLoad, AGhostsLongTraceShowsItsProgressAndACloseEndsIt) {
    GameProcess game;
    ASSERT_TRUE(game.start({}, writeLongestRun, {"--ghost", "long run.txt"}));
    ASSERT_TRUE(game.findWindow(Millis(20000)));
    // The one line of the trace, white on black in the middle of the window: no title screen
    // yet, and the window showed long before the trace could end.
    const ScreenTest tracing = [](const sf::Image& shot, std::string& seen) {
        const int white = countColour(shot, {300, 280, 600, 100}, sf::Color::White);
        const bool blackCorners = shot.getPixel(20, 20) == sf::Color::Black &&
                                  shot.getPixel(1180, 640) == sf::Color::Black;
        seen = std::to_string(white) + " white pixels in the middle, corners " +
               (blackCorners ? "black" : "not black");
        return white >= 20 && blackCorners;
    };
    ASSERT_TRUE(game.waitForScreen("the trace's progress", tracing, Millis(20000)));
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode, closeGuard));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(game.errors().find("kelvane:"), std::string::npos) << game.errors();
}

} // namespace
