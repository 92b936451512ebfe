// The common ground of the end-to-end scenarios: a game started in its own scratch folder,
// its art at hand for the screen checks, small levels of the scenarios' own, and a kept
// screenshot whenever a scenario fails.
#pragma once

#include "game_process.h"
#include "screen_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GameScenario : public ::testing::Test {
  protected:
    // Starts the game (on its own level when rows are given, its folder changed by
    // `arrange` and with `arguments`, as GameProcess::start), waits for its first frame,
    // gives it the focus and reads the art. Use with ASSERT_NO_FATAL_FAILURE.
    void launch(const std::vector<std::string>& levelRows = {},
                const Arrangement& arrange = nullptr,
                const std::vector<std::string>& arguments = {});
    // Space on the title screen, held until the unscrolled play field shows.
    void startPlay();
    // The game ignores Escape within 500 ms of the last toggle, and its clock counts its
    // first 500 ms as such: this waits them out.
    void waitOutFirstEscapeGuard();
    // Escape, held until the pause screen shows.
    void pauseWithEscape();
    // A failure that left no screenshot yet keeps one of the window as it is now.
    void TearDown() override;

    GameProcess game;
    Art art;
};

// A closed room `width` tiles wide: a floor on the bottom row, a wall two tiles high at
// each end, and the bot's start in column 7, so the view starts unscrolled (level x is
// screen x). Rows from the top, in GameProcess::start's characters.
std::vector<std::string> roomLevel(int width = 40);
// The bot's feet row and its start column in roomLevel.
const int feetRow = 20;
const int startColumn = 7;
// Where the bot stands at the start of every play: screen (210, 570).
const int startX = 210;
const int startY = 570;
