// The restart key: R puts the level and the bot back as a damage's end does, in play and on
// the win screen, and is ignored on the title screen, while paused and during a damage; the
// play clock starts over with it.
#include "app/input/door.h"
#include "app/loop/headless.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

void press(sf::Keyboard::Key key) {
    Input input;
    input.kind = Input::KeyPress;
    input.key = key;
    enterInput(input);
}

// A room: the bot on a floor, a crate ahead of it, the goal far off.
void playInRoom() {
    resetWithoutWindow();
    loadLevelFromRows(rowsOnFloor(" S  B            G", "##################"));
    startPlay();
    // Run a little, and nudge the crate off its place.
    press(sf::Keyboard::D);
    ticks(15);
    blocks[0].x += tileSize;
}

struct RestartCase {
    const char* state;
    std::function<void()> setUp;
    bool restarts;
};

TEST(Restart, HonouredInPlayAndOnTheWinScreenOnly) {
    const std::vector<RestartCase> cases = {
        {"title screen",
         [] {
             playInRoom();
             onTitleScreen = true;
         },
         false},
        {"play", [] { playInRoom(); }, true},
        {"paused",
         [] {
             playInRoom();
             paused = true;
         },
         false},
        {"damage under way",
         [] {
             playInRoom();
             damageCountdown = 2;
         },
         false},
        {"win screen",
         [] {
             playInRoom();
             levelWon = true;
         },
         true},
    };
    for (const RestartCase& c : cases) {
        c.setUp();
        const double movedX = player.x;
        ASSERT_NE(movedX, playerStartX) << c.state;
        const int ticksBefore = playTicks;
        press(sf::Keyboard::R);
        if (c.restarts) {
            EXPECT_EQ(player.x, playerStartX) << c.state;
            EXPECT_EQ(player.y, playerStartY) << c.state;
            EXPECT_EQ(scrollX, startScrollX) << c.state;
            EXPECT_EQ(blocks[0].x, blocks[0].homeX) << c.state;
            EXPECT_FALSE(levelWon) << c.state;
            EXPECT_EQ(playTicks, 0) << c.state;
        } else {
            EXPECT_EQ(player.x, movedX) << c.state;
            EXPECT_NE(blocks[0].x, blocks[0].homeX) << c.state;
            EXPECT_EQ(playTicks, ticksBefore) << c.state;
        }
    }
    resetWithoutWindow();
}

TEST(Restart, RunsAfterTheKeyRules) {
    // R with Escape held: the rules pause play first, and a paused level does not restart.
    playInRoom();
    ticks(20); // past the pause's guard
    const double movedX = player.x;
    Input input;
    input.kind = Input::KeyPress;
    input.key = sf::Keyboard::R;
    input.held = {sf::Keyboard::Escape};
    enterInput(input);
    EXPECT_TRUE(paused);
    EXPECT_EQ(player.x, movedX);
    resetWithoutWindow();
}

} // namespace
