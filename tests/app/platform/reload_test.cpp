// Reload on save, timed by the scripted clock: a change is read once it has settled and
// within a second, a file still being written is left alone, play starts over on the new
// level, the title screen stays as it is, and an unreadable save keeps the level in play.
#include "app/input/door.h"
#include "app/loop/served_actions.h"
#include "app/platform/level_loader.h"
#include "app/platform/reload.h"
#include "common/state.h"
#include "game/notices.h"
#include "player/player.h"
#include "support/harness.h"
#include "ui/notice.h"
#include "world/level.h"
#include "world/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Level A: a floor, the start in column 3 and a goal. Level B: a floor one row higher, a
// wall stub and the start in column 9, so every record differs. Neither has a problem to tell.
const std::vector<std::string> levelA = {"", "", "", "", "", "",          "",
                                         "", "", "", "", "", "",          "",
                                         "", "", "", "", "", "...S....G", "##########"};
const std::vector<std::string> levelB = {"",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "#........SG",
                                         "############"};

// Standard error, kept while the test runs.
struct ErrorCapture {
    std::ostringstream text;
    std::streambuf* saved = std::cerr.rdbuf(text.rdbuf());
    ~ErrorCapture() { std::cerr.rdbuf(saved); }
};

enum SaveStyle { InPlace, RenameOver };

// Saves a level over the played file the way editors do: rewriting it, or writing a new file
// beside it and renaming that over it. The file's time moves on by `tick` seconds each save,
// so saves a moment apart never share a time stamp.
void save(const std::vector<std::string>& rows, SaveStyle style) {
    static int tick = 0;
    const fs::path target = blueprintPath;
    const fs::path written = style == InPlace ? target : fs::path("level editor/.saving.png");
    ASSERT_TRUE(blueprintFromRows(rows).saveToFile(written.string()));
    fs::last_write_time(written, fs::file_time_type::clock::now() + std::chrono::seconds(++tick));
    if (style == RenameOver) {
        fs::rename(written, target);
    }
}

class Reload : public ::testing::Test {
  protected:
    void SetUp() override {
        resetWithoutWindow();
        useBlueprint(blueprintFromRows(levelA));
        loadLevel();
        lastLevelLookMs = fakeNowMs;
        levelChangeSeen = false;
    }

    // Runs the main loop's glance every 10 ms of the clock for `ms`, each followed by the
    // tick's serving of the reload it asked for; returns when the level on the file's bottom
    // floor row first became B's, or -1. A read the served reload began on the loader's thread
    // is let finish in real time before the scripted clock moves on, so it is taken at the
    // next glance.
    std::int32_t glanceFor(std::int32_t ms) {
        std::int32_t readAt = -1;
        for (const std::int32_t end = fakeNowMs + ms; fakeNowMs < end;) {
            fakeNowMs += 10;
            reloadChangedLevel();
            serveGameActions();
            while (levelLoadUnderway() && !levelLoadFinished()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (readAt < 0 && playerStartY == 16 * 30) {
                readAt = fakeNowMs;
            }
        }
        return readAt;
    }
};

TEST_F(Reload, InPlayASettledSaveStartsTheNewLevelOverWithinASecond) {
    for (const SaveStyle style : {InPlace, RenameOver}) {
        for (const bool wasPaused : {false, true}) {
            SetUp();
            startPlay();
            ASSERT_EQ(walls.size(), 10u);
            player.x = 500;
            player.carrying = true;
            paused = wasPaused;
            scrollX = startScrollX - 40;

            glanceFor(1000); // an unchanged file is left alone
            ASSERT_EQ(walls.size(), 10u);
            save(levelB, style);
            const std::int32_t savedAt = fakeNowMs;
            const std::int32_t readAt = glanceFor(2000);

            ASSERT_GE(readAt, 0) << "style " << style;
            EXPECT_GE(readAt - savedAt, levelSettleMs);
            EXPECT_LE(readAt - savedAt, 1000);
            EXPECT_EQ(walls.size(), 13u);
            EXPECT_EQ(levelWidth, 12 * 30);
            EXPECT_FALSE(onTitleScreen);
            EXPECT_EQ(paused, wasPaused);
            // Back at the start, as Space leaves it: the view and the bot at B's start.
            EXPECT_EQ(scrollX, startScrollX);
            EXPECT_EQ(startScrollX, 210 - 9 * 30);
            EXPECT_EQ(player.x, 210);
            EXPECT_EQ(player.y, 16 * 30);
            EXPECT_FALSE(player.carrying);
        }
    }
}

// The save is read on the loader's thread: play goes on in the old level, and the new one
// takes over at the first glance after the read has finished, never halfway.
TEST_F(Reload, TheOldLevelPlaysOnWhileTheNewOneIsRead) {
    startPlay();
    player.x = 400;
    save(levelB, InPlace);
    for (int i = 0; i < 100 && !levelLoadUnderway(); ++i) {
        fakeNowMs += 10;
        reloadChangedLevel();
        serveGameActions();
    }
    ASSERT_TRUE(levelLoadUnderway());
    while (!levelLoadFinished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(walls.size(), 10u);
    EXPECT_EQ(player.x, 400);

    fakeNowMs += 10;
    reloadChangedLevel();
    EXPECT_FALSE(levelLoadUnderway());
    EXPECT_EQ(walls.size(), 13u);
    EXPECT_EQ(player.x, 210);
}

TEST_F(Reload, OnTheTitleScreenTheLevelIsReplacedQuietly) {
    ErrorCapture errors;
    player.x = 77;
    save(levelB, InPlace);
    ASSERT_GE(glanceFor(1000), 0);
    EXPECT_TRUE(onTitleScreen);
    EXPECT_EQ(walls.size(), 13u);
    EXPECT_EQ(player.x, 77); // the bot waits for Space
    EXPECT_EQ(errors.text.str().find("kelvane:"), std::string::npos) << errors.text.str();
}

TEST_F(Reload, AFileStillBeingWrittenIsReadOnlyOnceItHasSettled) {
    startPlay();
    // A save every 200 ms for two seconds: always changed since the last look.
    for (int i = 0; i < 10; ++i) {
        save(i % 2 == 0 ? levelB : levelA, InPlace);
        ASSERT_EQ(glanceFor(200), -1) << "read while still changing, save " << i;
        ASSERT_EQ(walls.size(), 10u);
    }
    save(levelB, InPlace);
    const std::int32_t savedAt = fakeNowMs;
    const std::int32_t readAt = glanceFor(1500);
    ASSERT_GE(readAt, 0);
    EXPECT_GE(readAt - savedAt, levelSettleMs);
}

TEST_F(Reload, AnUnreadableSaveKeepsTheLevelSaysSoOnceAndIsTriedAgainOnTheNextSave) {
    startPlay();
    player.x = 400;
    ErrorCapture errors;
    { std::ofstream(blueprintPath, std::ios::trunc) << "not a picture at all"; }
    fs::last_write_time(blueprintPath, fs::file_time_type::clock::now() + std::chrono::hours(1));
    glanceFor(3000);
    EXPECT_EQ(walls.size(), 10u);
    EXPECT_EQ(player.x, 400); // play goes on untouched
    const auto lines = [&errors] {
        const std::string said = errors.text.str();
        return std::count(said.begin(), said.end(), '\n');
    };
    const std::string said = errors.text.str();
    EXPECT_EQ(said.find("kelvane: \"level editor/blueprint.png\": not a PNG"), 0u) << said;
    EXPECT_EQ(lines(), 1) << said;

    // Removed: still no level to read, and one more line says so.
    fs::remove(blueprintPath);
    glanceFor(1000);
    EXPECT_EQ(walls.size(), 10u);
    EXPECT_NE(errors.text.str().find("\": no such file\n"), std::string::npos);
    EXPECT_EQ(lines(), 2) << errors.text.str();

    save(levelB, RenameOver);
    EXPECT_GE(glanceFor(1000), 0);
    EXPECT_EQ(walls.size(), 13u);
    EXPECT_EQ(player.x, 210);
}

TEST_F(Reload, ANewLevelWithoutAStartPutsTheBotInTheCornerAndSaysSo) {
    startPlay();
    ErrorCapture errors;
    save({"", "", "", "", "", "", "", "", "", "",    "",
          "", "", "", "", "", "", "", "", "", "..G", "#####"},
         InPlace);
    glanceFor(1000);
    EXPECT_EQ(walls.size(), 5u);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.y, 0);
    EXPECT_EQ(scrollX, 0);
    EXPECT_NE(errors.text.str().find("no start (blue"), std::string::npos) << errors.text.str();
}

// What the terminal hears also shows in the window: a reload, a save kept out while a run
// is recorded, and a save that cannot be read.
TEST_F(Reload, EachOutcomeOfASaveShowsANotice) {
    struct Case {
        const char* name;
        bool recording;
        bool unreadable;
        std::string notice;
        bool reloaded;
    };
    const Case cases[] = {
        {"reloaded", false, false, "Reloaded blueprint.png", true},
        {"recording", true, false, "blueprint.png was saved: not reloaded while a run is recorded",
         false},
        {"cut short", false, true, "blueprint.png cannot be read: the level in play is kept",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startPlay();
        ErrorCapture errors;
        runMode = c.recording ? RecordingRun : NoRun;
        if (c.unreadable) {
            { std::ofstream(blueprintPath, std::ios::trunc) << "\x89PNG cut short"; }
            fs::last_write_time(blueprintPath,
                                fs::file_time_type::clock::now() + std::chrono::hours(2));
        } else {
            save(levelB, RenameOver);
        }
        glanceFor(1000);
        runMode = NoRun;
        EXPECT_EQ(noticeText, c.notice);
        EXPECT_EQ(noticeTicksLeft, noticeTicks);
        EXPECT_EQ(playerStartY == 16 * 30, c.reloaded);
        // A level with nothing wrong reloads quietly on the terminal; the rest is said there too.
        EXPECT_EQ(errors.text.str().empty(), c.reloaded) << errors.text.str();
        // Said once: the next glances find nothing new.
        clearNotices();
        glanceFor(1000);
        EXPECT_EQ(noticeText, "");
    }
}

} // namespace
