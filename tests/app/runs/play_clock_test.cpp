// The play clock and the ghost, on the shipped level's winning run with no window: --timer's
// text and its line at the goal, a damage that leaves the clock running, and a ghost of the
// run that stands on the bot at every tick when the same run is played beside it.
#include "app/input/door.h"
#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "app/runs/ghost_trace.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "ui/ghost.h"
#include "ui/notice.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

const char* const shippedRun = "level editor/winning run.txt";

GameRun readShippedRun() {
    GameRun run;
    std::string error;
    EXPECT_TRUE(readRunFile(shippedRun, run, error)) << error;
    return run;
}

TEST(PlayClock, TextInSecondsAndHundredths) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "0.00"}, {1, "0.03"}, {3, "0.10"}, {30, "1.02"}, {870, "29.58"}, {1800, "61.20"}};
    for (const auto& [ticks, text] : cases) {
        EXPECT_EQ(playClockText(ticks), text) << ticks;
    }
    EXPECT_EQ(goalTimeLine(870, 1), "time 29.58 s (870 ticks), 1 damage");
    EXPECT_EQ(goalTimeLine(35, 2), "time 1.19 s (35 ticks), 2 damages");
}

TEST(PlayClock, TheWinningRunsTimeIsSaidAtTheGoalAndStopsThere) {
    resetWithoutWindow();
    levelPath = blueprintPath;
    startFresh(ScriptedStart);
    timerShown = true;
    testing::internal::CaptureStderr();
    playRun(readShippedRun(), 1000, [] { return levelWon; });
    // The win screen keeps the time, and says it once.
    ticks(20);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kelvane: time 29.58 s (870 ticks), 0 damages\n");
    EXPECT_EQ(playTicks, 870);
    timerShown = false;
    resetWithoutWindow();
}

TEST(PlayClock, ADamageCountsAndDoesNotStopTheClock) {
    // A pit right of the start: the bot walks in, is damaged and walks back.
    resetWithoutWindow();
    loadLevelFromRows(rowsOnFloor(" S           G", "####  ########"));
    startPlay();
    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun("0 +D", run, error)) << error;
    playRun(run, 400, [] { return damageCountdown != 0; });
    ASSERT_NE(damageCountdown, 0);
    const int atDamage = playTicks;
    playRun(GameRun(), 400, [] { return damageCountdown == 0; });
    EXPECT_GT(playTicks, atDamage);
    EXPECT_EQ(playDamages, 1);
    resetWithoutWindow();
}

TEST(Ghost, StandsOnTheBotAtEveryTickWhenItsRunIsPlayedBesideIt) {
    resetWithoutWindow();
    std::ostringstream err;
    int status = 0;
    // The run traced reaches its goal; with --timer on, that is not the player's time to say.
    timerShown = true;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(traceGhost(shippedRun, blueprintPath, err, status)) << err.str();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(timerShown);
    timerShown = false;
    EXPECT_EQ(err.str(), "");
    ASSERT_GT(ghostPoses.size(), 800u);

    // The same run played live: the ghost is drawn exactly over the bot's body each tick.
    levelPath = blueprintPath;
    startFresh(ScriptedStart);
    recordDrawing();
    int compared = 0;
    playRun(
        readShippedRun(), 1000, [] { return levelWon; },
        [&](int tick) {
            std::vector<DrawItem> ghost, body;
            for (const DrawItem& item : drawnItems) {
                if (item.kind == DrawPicture && item.key.rfind("player ", 0) == 0) {
                    (item.color.a == ghostAlpha ? ghost : body).push_back(item);
                }
            }
            drawnItems.clear();
            if (onTitleScreen || levelWon) {
                return;
            }
            ASSERT_EQ(ghost.size(), 1u) << "tick " << tick;
            ASSERT_FALSE(body.empty()) << "tick " << tick;
            EXPECT_EQ(ghost[0].x, body.back().x) << "tick " << tick;
            EXPECT_EQ(ghost[0].y, body.back().y) << "tick " << tick;
            EXPECT_EQ(ghost[0].key, body.back().key) << "tick " << tick;
            ++compared;
        });
    EXPECT_GT(compared, 800);
    ghostPoses.clear();
    resetWithoutWindow();
}

// The ghost's picture among what the last tick drew.
DrawItem drawnGhost() {
    for (const DrawItem& item : drawnItems) {
        if (item.kind == DrawPicture && item.color.a == ghostAlpha) {
            return item;
        }
    }
    ADD_FAILURE() << "no ghost drawn";
    return DrawItem();
}

TEST(Ghost, StandsWhereAShortRunEndedAndStartsOverWithARestart) {
    resetWithoutWindow();
    loadLevelFromRows(rowsOnFloor(" S                   G", "######################"));
    // The run: Space, run right for 20 ticks, stand, end.
    {
        std::ofstream file("short.txt");
        file << "0 Space +D\n20 -D\n30 Other\n";
    }
    std::ostringstream err;
    int status = 0;
    ASSERT_TRUE(traceGhost("short.txt", blueprintPath, err, status)) << err.str();
    ASSERT_GT(ghostPoses.size(), 20u);
    const GhostPose first = ghostPoses.front();
    const GhostPose last = ghostPoses.back();
    EXPECT_GT(last.levelX, first.levelX);

    resetWithoutWindow();
    loadLevelFromRows(rowsOnFloor(" S                   G", "######################"));
    startPlay();
    recordDrawing();
    ticks(60);
    drawnItems.clear();
    ticks(1);
    EXPECT_EQ(drawnGhost().x, static_cast<float>(last.levelX + scrollX));
    Input restart;
    restart.kind = Input::KeyPress;
    restart.key = sf::Keyboard::R;
    enterInput(restart);
    drawnItems.clear();
    ticks(1);
    EXPECT_EQ(drawnGhost().x, static_cast<float>(first.levelX + scrollX));
    ghostPoses.clear();
    resetWithoutWindow();
}

} // namespace
