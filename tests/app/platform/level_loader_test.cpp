// The level read on the loader's thread: a read stopped halfway gives nothing and leaves the
// level in play as it was, so a close never waits for a long level.
#include "app/platform/level_loader.h"
#include "support/harness.h"
#include "support/png_bytes.h"
#include "world/level.h"
#include "world/level_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

// Over the played blueprint: the longest level there is, a floor of walls, as a palette PNG
// (a small file, 176 MB of pixels), so its read lasts far longer than the tests wait.
void saveLongestLevel() {
    constexpr unsigned columns = 2000000;
    PngContents contents;
    contents.layout = {"longest", PNG_COLOR_TYPE_PALETTE, 8, false, columns, 22, 2, 0, false,
                       false};
    contents.palette = {{255, 255, 255}, {0, 0, 0}};
    contents.rows.assign(22, Bytes(columns, 0));
    std::fill(contents.rows[21].begin(), contents.rows[21].end(), 1);
    const Bytes png = writePng(contents);
    std::ofstream file(blueprintPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    ASSERT_TRUE(file.good());
}

class LevelLoader : public ::testing::Test {
  protected:
    void SetUp() override {
        resetWithoutWindow();
        loadLevelFromRows({"", "", "", "", "", "", "", "", "", "",          "",
                           "", "", "", "", "", "", "", "", "", "...S....G", "##########"});
        ASSERT_NO_FATAL_FAILURE(saveLongestLevel());
    }
    void TearDown() override { stopLevelLoad(); }
};

TEST_F(LevelLoader, AReadStoppedHalfwayGivesNothing) {
    std::atomic<bool> stop{false};
    LevelRead read;
    std::thread reader([&] { readLevel(blueprintPath, read, &stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    reader.join();
    EXPECT_TRUE(read.stopped) << "the read ended before the stop: " << read.problem;
}

TEST_F(LevelLoader, AStoppedLoadLeavesTheLevelInPlayAsItWas) {
    const std::uint64_t checksum = levelChecksum;
    beginLevelLoad(levelPath);
    ASSERT_TRUE(levelLoadUnderway());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stopLevelLoad();
    EXPECT_FALSE(levelLoadUnderway());
    EXPECT_FALSE(levelLoadFinished());
    EXPECT_EQ(walls.size(), 10u);
    EXPECT_EQ(levelWidth, 10 * 30);
    EXPECT_EQ(levelChecksum, checksum);
}

TEST_F(LevelLoader, AFinishedLoadIsTakenWholeAndOnlyThen) {
    beginLevelLoad(levelPath);
    const LevelRead read = takeLevelLoad();
    EXPECT_FALSE(levelLoadUnderway());
    EXPECT_FALSE(read.stopped);
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_EQ(read.records.walls.size(), 2000000u);
    EXPECT_EQ(read.records.levelWidth, 2000000 * 30);
    // Taking it changed nothing in play: useLevelRead does that.
    EXPECT_EQ(walls.size(), 10u);
}

} // namespace
