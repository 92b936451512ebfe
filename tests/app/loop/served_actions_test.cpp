// The game's actions through the input door: what a key, a click or the file watch asks for
// changes nothing until it is served, then does what it always did; a tick serves it before
// it runs, also when the input came from a run played back.
#include "app/input/door.h"
#include "app/level_set_jobs.h"
#include "app/loop/served_actions.h"
#include "app/platform/level_loader.h"
#include "app/platform/level_switch.h"
#include "app/platform/reload.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "game/actions.h"
#include "game/title_demo.h"
#include "player/player.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_set.h"
#include "world/play.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Key = sf::Keyboard::Key;

namespace {

// Two small levels: the goal two tiles right of the start, and two tiles left of it; and
// the first one redrawn with a longer floor, as a save of it would leave it.
const std::vector<std::string> goalRight = {"", "", "S.G", "#####"};
const std::vector<std::string> goalLeft = {"", "", "G..S", "######"};
const std::vector<std::string> goalRightSaved = {"", "", "S.G", "########"};

void writeLevel(const fs::path& path, const std::vector<std::string>& rows) {
    ASSERT_TRUE(blueprintFromRows(rows).saveToFile(path.string()));
}

void clickAt(int x, int y) {
    Input click;
    click.kind = Input::Click;
    click.x = x;
    click.y = y;
    enterInput(click);
}

// A level read the served action began, let finish, and put in place as the main loop's
// next pass does.
void finishReads() {
    while (levelLoadUnderway() && !levelLoadFinished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    serveSetLevelMove();
    reloadChangedLevel();
}

// The screen and level as a player sees them.
struct Seen {
    bool title, paused, won;
    int levelIndex, titleIndex;
    std::uint64_t checksum;
};

Seen seen() {
    return {onTitleScreen, paused, levelWon, setLevelIndex, setTitleIndex, levelChecksum};
}

void expectSeen(const Seen& now, const Seen& wanted) {
    EXPECT_EQ(now.title, wanted.title);
    EXPECT_EQ(now.paused, wanted.paused);
    EXPECT_EQ(now.won, wanted.won);
    EXPECT_EQ(now.levelIndex, wanted.levelIndex);
    EXPECT_EQ(now.titleIndex, wanted.titleIndex);
    EXPECT_EQ(now.checksum, wanted.checksum);
}

class ServedActions : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        resetWithoutWindow();
        fs::create_directory(folder);
        writeLevel(folder / "01-right.png", goalRight);
        writeLevel(folder / "02-left.png", goalLeft);
        std::ostringstream said;
        ASSERT_TRUE(openLevelSet(folder.string(), said)) << said.str();
        loadLevel();
        resetPlayer();
        lastLevelLookMs = fakeNowMs;
        levelChangeSeen = false;
    }

    void TearDown() override {
        setLevelPaths.clear();
        setShownLevels.clear();
        levelPath = blueprintPath;
    }

    // The set's first level played and won.
    void winFirstLevel() {
        startPlay();
        ASSERT_FALSE(onTitleScreen);
        pressKey(Key::D);
        for (int i = 0; i < 60 && !levelWon; ++i) {
            tick();
        }
        releaseKey(Key::D);
        ASSERT_TRUE(levelWon);
    }

    ScratchFolder scratch{"kelvane-actions"};
    const fs::path folder = scratch.path / "set";
};

TEST_F(ServedActions, EachDoesNothingUntilServedThenWhatItAlwaysDid) {
    const std::uint64_t first = tileChecksum(blueprintFromRows(goalRight));
    const std::uint64_t second = tileChecksum(blueprintFromRows(goalLeft));
    const std::uint64_t saved = tileChecksum(blueprintFromRows(goalRightSaved));
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void()> ask;
        GameAction::Kind kind;
        Seen served;
    } cases[] = {
        {"Space on the title screen offering another level of the set",
         [] { setTitleIndex = 1; },
         [] { pressKey(Key::Space); },
         GameAction::PlaySetLevel,
         {false, false, false, 1, 1, second}},
        {"Space on a set's win screen",
         [&] { winFirstLevel(); },
         [] { pressKey(Key::Space); },
         GameAction::NextSetLevel,
         {false, false, false, 1, 1, second}},
        {"Back to Menu",
         [] {
             startPlay();
             paused = true;
         },
         [] { clickAt(200, 80); },
         GameAction::ReturnToMenu,
         {true, false, false, 0, 0, first}},
        {"the win screen's return line",
         [&] { winFirstLevel(); },
         [] { clickAt(600, 440); },
         GameAction::ReturnToMenu,
         {true, false, true, 0, 1, first}},
        {"a save of the level in play",
         [&] {
             startPlay();
             writeLevel(folder / "01-right.png", goalRightSaved);
             fs::last_write_time(folder / "01-right.png",
                                 fs::file_time_type::clock::now() + std::chrono::seconds(5));
         },
         [] {
             for (int i = 0; i < 200 && gameActions.empty(); ++i) {
                 fakeNowMs += 10;
                 reloadChangedLevel();
             }
         },
         // Play starts over on the saved level, as Space leaves it.
         GameAction::ReloadLevel,
         {false, false, false, 0, 0, saved}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.before();
        const Seen asked = seen();

        c.ask();
        releaseKey(Key::Space);
        ASSERT_EQ(gameActions.size(), 1u);
        EXPECT_EQ(gameActions[0].kind, c.kind);
        finishReads(); // the main loop's pass before the tick: nothing to put in place
        EXPECT_FALSE(levelLoadUnderway()) << "a file read before the action was served";
        expectSeen(seen(), asked);

        serveGameActions();
        EXPECT_TRUE(gameActions.empty());
        finishReads();
        expectSeen(seen(), c.served);
        TearDown();
    }
}

// Asked twice before a tick, a set's level is read once; a fresh start forgets what waits.
TEST_F(ServedActions, ASecondAskBeforeTheTickAndAFreshStartChangeNothing) {
    setTitleIndex = 1;
    pressKey(Key::Space);
    releaseKey(Key::Space);
    pressKey(Key::Space);
    releaseKey(Key::Space);
    EXPECT_EQ(gameActions.size(), 2u);
    serveGameActions();
    finishReads();
    EXPECT_EQ(setLevelIndex, 1);
    EXPECT_FALSE(onTitleScreen);

    paused = true;
    clickAt(200, 80);
    ASSERT_EQ(gameActions.size(), 1u);
    resetWithoutWindow();
    EXPECT_TRUE(gameActions.empty());
}

// A run played back clicks "Back to Menu" at tick 23: the title screen is in place before
// that tick runs, so its demo has taken its first step when the tick is over, as it did when
// the click acted at once.
TEST(ServedActionsInARun, APlayedClickIsServedBeforeItsTick) {
    resetWithoutWindow();
    loadLevelFromRows({"", "", "S", std::string(40, '#')});
    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun("0 Space\n20 +Esc\n21 -Esc\n23 click=235,80\n", run, error)) << error;
    bool pausedBefore = false;
    playRun(run, 24, nullptr, [&](int played) {
        if (played == 22) {
            pausedBefore = paused && !onTitleScreen;
        }
    });
    EXPECT_TRUE(pausedBefore);
    EXPECT_TRUE(onTitleScreen);
    EXPECT_FALSE(paused);
    EXPECT_EQ(demoX, -55) << "the click's tick ran on the title screen";
}

} // namespace
