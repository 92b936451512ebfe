// Watching a replay in the window: the viewer's keys and time bar pause, step, speed up and
// jump, and whatever they do the replay lands on the very state the run had at each tick and
// reaches the goal at the tick it was recorded to. Played with no window, as --verify plays.
#include "app/input/door.h"
#include "app/input/key_rules.h"
#include "app/input/mouse.h"
#include "app/loop/headless.h"
#include "app/loop/main_loop.h"
#include "app/loop/replay_viewer.h"
#include "app/loop/scheduler.h"
#include "app/loop/start.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "game/title_demo.h"
#include "support/harness.h"
#include "ui/demo.h"
#include "ui/replay_controls.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/play_state.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

const char* const shippedRunPath = "level editor/winning run.txt";

GameRun shippedRun() {
    GameRun run;
    std::string error;
    EXPECT_TRUE(readRunFile(shippedRunPath, run, error)) << error;
    return run;
}

// Everything a tick leaves that a replay shows or plays on from.
std::string gameState() {
    std::ostringstream out;
    out << describeBotState(runTick() - 1) << " title " << onTitleScreen << " paused " << paused
        << " won " << levelWon << " damage " << damageCountdown << " demo " << demoState << '/'
        << demoX << " toggled " << lastPauseToggleMs;
    for (const Block& block : blocks) {
        out << " b" << block.x << ',' << block.y << ',' << block.velocityY << ',' << block.carried;
    }
    for (const SpikeBall& ball : spikeBalls) {
        out << " s" << ball.x << ',' << ball.velocityX;
    }
    return out.str();
}

// The shipped level in place as the game starts it, the run not yet begun.
void freshShippedLevel() {
    resetWithoutWindow();
    levelPath = blueprintPath;
    startFresh(ScriptedStart);
}

// The state after each tick of the run played straight through, with no viewer.
std::vector<std::string> statesPlayedStraight(const GameRun& run) {
    freshShippedLevel();
    std::vector<std::string> states;
    playRun(run, run.end.ticks, nullptr, [&](int) { states.push_back(gameState()); });
    return states;
}

void viewerPresses(Key key) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = sf::Event::KeyEvent{key, false, false, false, false};
    handleEvent(event);
}

void viewerMouse(sf::Event::EventType type, int x, int y) {
    sf::Event event;
    event.type = type;
    if (type == sf::Event::MouseMoved) {
        event.mouseMove = sf::Event::MouseMoveEvent{x, y};
    } else {
        event.mouseButton = sf::Event::MouseButtonEvent{sf::Mouse::Left, x, y};
    }
    handleEvent(event);
}

// Plays a sequence of the viewer's commands, words apart: "t40" runs 40 of the scheduler's
// slots, "bar600" clicks the time bar at x 600, any other word is a key.
void play(const std::string& commands) {
    std::istringstream words(commands);
    std::string word;
    while (words >> word) {
        if (word[0] == 't') {
            ticks(std::stoi(word.substr(1)));
        } else if (word.rfind("bar", 0) == 0) {
            viewerMouse(sf::Event::MouseButtonPressed, std::stoi(word.substr(3)), windowHeight - 2);
            viewerMouse(sf::Event::MouseButtonReleased, std::stoi(word.substr(3)),
                        windowHeight - 2);
        } else {
            const Key key = word == "Space"   ? Key::Space
                            : word == "Left"  ? Key::Left
                            : word == "Right" ? Key::Right
                            : word == "Up"    ? Key::Up
                            : word == "Down"  ? Key::Down
                                              : Key::Home;
            viewerPresses(key);
        }
    }
    // A request left at the end is served before the next tick, as the loop serves it.
    tick();
}

struct Commands {
    const char* name;
    const char* commands;
    int ticksRun; // runTick() once they have been served
};

class ReplayCommands : public ::testing::TestWithParam<Commands> {};

TEST_P(ReplayCommands, LandOnTheRunsOwnStateAndLeaveTheGoalTickAlone) {
    const GameRun run = shippedRun();
    ASSERT_TRUE(run.endWritten);
    const std::vector<std::string> straight = statesPlayedStraight(run);

    freshShippedLevel();
    beginReplay(run);
    play(GetParam().commands);
    ASSERT_EQ(runMode.load(), PlayingRun);
    EXPECT_EQ(runTick(), GetParam().ticksRun);
    ASSERT_GT(runTick(), 0);
    EXPECT_EQ(gameState(), straight[runTick() - 1]);

    // Watched on to its end at full speed, it reaches the goal where it was recorded to.
    replayPaused = false;
    replaySpeed = replaySpeedCount - 1;
    for (int slot = 0; slot < run.end.ticks && runMode == PlayingRun; ++slot) {
        tick();
    }
    EXPECT_EQ(runMode.load(), NoRun) << "handed over at its end";
    EXPECT_EQ(runSoFar.goalTick, run.end.goalTick);
    EXPECT_EQ(runSoFar.damages, run.end.damages);
    EXPECT_EQ(gameState(), straight.back());
}

// play()'s own last slot counts: "t40" is 41 slots; a slot that serves a jump runs no tick
// of its own. The shipped run has 871 ticks.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplayCommands,
    ::testing::Values(
        Commands{"RealSpeed", "t40", 41}, Commands{"PauseStopsTheTicks", "t40 Space t100", 40},
        Commands{"PauseThenResume", "t40 Space t100 Space t9", 50},
        Commands{"StepsWhilePaused", "t40 Space Right Right Right", 43},
        Commands{"RightWhilePlayingIsNoStep", "t40 Right", 41}, Commands{"Double", "Up t10", 22},
        Commands{"EightTimes", "Up Up Up Up Up t10", 88},
        Commands{"SpeedStopsAtEight", "Up Up Up Up Up Up Up t9", 80},
        Commands{"Half", "Down t19", 10}, Commands{"Quarter", "Down Down t39", 10},
        Commands{"SpeedStopsAtAQuarter", "Down Down Down Down t39", 10},
        Commands{"BackFiveSecondsFromTheMiddle", "Up Up Up t60 Left", 480 - 147},
        Commands{"BackFiveSecondsNearTheStartGoesToTheStart", "t40 Left", 1},
        Commands{"BackTwiceWhilePaused", "Up Up Up t60 Space Left Left", 480 - 2 * 147},
        Commands{"BackThenStep", "Up Up Up t60 Space Left Right", 480 - 147 + 1},
        Commands{"HomeWhilePausedShowsTheFirstTick", "t300 Space Home", 1},
        Commands{"HomeThenPlay", "Up Up Up t60 Home t20", 1 + 19 * 8 + 8},
        Commands{"BarBackwards", "Up Up Up t100 bar600", 871 * 600 / 1200 + 1},
        Commands{"BarForwards", "t10 Space bar300", 871 * 300 / 1200 + 1},
        Commands{"BarThenBack", "bar1100 Left", 871 * 1100 / 1200 + 1 - 147},
        Commands{"RealSpeedAfterAJump", "Up Up Up t60 Left Down Down Down t8", 480 - 147 + 8}),
    [](const ::testing::TestParamInfo<Commands>& info) { return info.param.name; });

// A jump back replays the run's clock as it first ran, long after the replay began: the
// pause's guard stamps the same readings the second time, tick for tick.
TEST(ReplayJumps, StepThroughTheSameTicksAgainAfterGoingHome) {
    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun("0 Space +D\n20 Esc\n24 Esc\n30 Esc\n40 -D Esc\n"
                         "end ticks 60 goal none damages 0\n",
                         run, error))
        << error;
    freshShippedLevel();
    // The replay begins five seconds into the game's clock.
    fakeNowMs = lastTickMs = 5000;
    beginReplay(run);
    std::vector<std::string> firstTime;
    for (int i = 0; i < 50; ++i) {
        tick();
        firstTime.push_back(gameState());
    }
    viewerPresses(Key::Space);
    viewerPresses(Key::Home);
    for (int i = 0; i < 50; ++i) {
        if (i > 0) {
            viewerPresses(Key::Right);
        }
        tick();
        ASSERT_EQ(runTick(), i + 1);
        EXPECT_EQ(gameState(), firstTime[i]) << "tick " << i;
    }
}

// Above real speed only a slot's last tick is drawn; below it a tick waits for its slots.
TEST(ReplaySpeeds, RunAndDrawTheirTicksPerSlot) {
    const GameRun run = shippedRun();
    struct Speed {
        int ups; // presses of Up (negative: Down) from real speed
        int ticks;
        int drawn;
    };
    for (const Speed& speed : {Speed{-2, 2, 2}, Speed{-1, 4, 4}, Speed{0, 8, 8}, Speed{1, 16, 8},
                               Speed{2, 32, 8}, Speed{3, 64, 8}}) {
        SCOPED_TRACE(speed.ups);
        freshShippedLevel();
        beginReplay(run);
        for (int i = 0; i < speed.ups; ++i) {
            viewerPresses(Key::Up);
        }
        for (int i = 0; i > speed.ups; --i) {
            viewerPresses(Key::Down);
        }
        recordDrawing();
        ticks(8);
        EXPECT_EQ(runTick(), speed.ticks);
        // The replay's mark is drawn once in each tick that is drawn at all.
        int marks = 0;
        for (const DrawItem& item : drawnItems) {
            marks += item.kind == DrawText && item.text.toAnsiString().rfind("Replay", 0) == 0;
        }
        EXPECT_EQ(marks, speed.drawn);
    }
}

// The replay's mark drawn last, or "" for none.
std::string markDrawn() {
    std::string mark;
    for (const DrawItem& item : drawnItems) {
        if (item.kind == DrawText && item.text.toAnsiString().rfind("Replay", 0) == 0) {
            mark = item.text.toAnsiString();
        }
    }
    return mark;
}

// Space's pause shows in the mark at once, though no tick runs while paused, and so does a
// new speed below real speed, before its slow tick comes; a still replay draws nothing new.
TEST(ReplayMark, SaysPausedAndTheSpeedAtTheNextSlot) {
    freshShippedLevel();
    beginReplay(shippedRun());
    recordDrawing();
    ticks(40);
    const std::string playing = markDrawn();
    ASSERT_EQ(playing.rfind("Replay 0:", 0), 0u) << playing;
    const int shown = runTick();

    drawnItems.clear();
    viewerPresses(Key::Space);
    tick();
    EXPECT_EQ(runTick(), shown);
    EXPECT_EQ(markDrawn(), playing + " paused");

    drawnItems.clear();
    ticks(5);
    EXPECT_TRUE(drawnItems.empty()) << "nothing changed while paused";

    viewerPresses(Key::Space);
    viewerPresses(Key::Down);
    drawnItems.clear();
    tick();
    EXPECT_EQ(runTick(), shown) << "half speed: the first slot runs no tick";
    EXPECT_EQ(markDrawn(), playing + " " + replaySpeedText());
    EXPECT_NE(std::string(replaySpeedText()), "");
}

// Space, the arrows, Home and F11 work the replay; every other key takes the game over and
// is played as pressed; the window's clicks reach only the bar.
TEST(ReplayKeys, ControlOrTakeOver) {
    for (const Key key :
         {Key::Space, Key::Left, Key::Right, Key::Up, Key::Down, Key::Home, Key::F11}) {
        EXPECT_TRUE(replayKeyControls(key)) << key;
    }
    const GameRun run = shippedRun();
    for (const Key key : {Key::Space, Key::Left, Key::Right, Key::Up, Key::Down, Key::Home}) {
        SCOPED_TRACE(key);
        freshShippedLevel();
        beginReplay(run);
        ticks(30);
        viewerPresses(key);
        tick();
        EXPECT_EQ(runMode.load(), PlayingRun);
    }

    struct TakeOver {
        Key key;
        const bool* pressed; // what the key does in play, once taken over
    };
    for (const TakeOver& taken : {TakeOver{Key::A, &moveLeftHeld}, TakeOver{Key::D, &moveRightHeld},
                                  TakeOver{Key::W, &jumpHeld}, TakeOver{Key::S, &fallFastHeld},
                                  TakeOver{Key::Escape, nullptr}, TakeOver{Key::R, nullptr},
                                  TakeOver{Key::Enter, nullptr}, TakeOver{Key::Num1, nullptr}}) {
        SCOPED_TRACE(taken.key);
        EXPECT_FALSE(replayKeyControls(taken.key));
        freshShippedLevel();
        beginReplay(run);
        // Between the run's D let go at tick 195 and pressed again at 197.
        ticks(196);
        ASSERT_TRUE(taken.pressed == nullptr || !*taken.pressed);
        heldKeys.insert(taken.key);
        const bool wasPaused = paused;
        viewerPresses(taken.key);
        EXPECT_EQ(runMode.load(), NoRun);
        if (taken.pressed != nullptr) {
            EXPECT_TRUE(*taken.pressed);
        }
        if (taken.key == Key::Escape) {
            EXPECT_NE(paused, wasPaused) << "Escape pauses the game taken over";
        }
        heldKeys.clear();
    }

    // A click away from the bar does nothing, to the game or the replay.
    freshShippedLevel();
    beginReplay(run);
    ticks(30);
    const std::string before = gameState();
    viewerMouse(sf::Event::MouseButtonPressed, 600, 400);
    viewerMouse(sf::Event::MouseButtonReleased, 600, 400);
    EXPECT_FALSE(leftPressLatched.load());
    EXPECT_TRUE(replayRequests.empty());
    EXPECT_EQ(runMode.load(), PlayingRun);
    EXPECT_EQ(gameState(), before);
}

// The bar spans the run: each tick owns an equal share of its width, the first at the left
// edge and the last at the right; the left button on it jumps, and so does a drag along it.
TEST(ReplayBar, AClickOrDragGoesToTheTickUnderThePointer) {
    struct Click {
        int lastTick;
        int x;
        int tick;
    };
    for (const Click& click :
         {Click{1199, 0, 0}, Click{1199, 600, 600}, Click{1199, 1199, 1199}, Click{99, 0, 0},
          Click{99, 11, 0}, Click{99, 12, 1}, Click{99, 1199, 99}, Click{99, -5, 0},
          Click{99, 5000, 99}, Click{5, 599, 2}, Click{5, 600, 3}, Click{0, 1199, 0}}) {
        SCOPED_TRACE(std::to_string(click.lastTick) + " x " + std::to_string(click.x));
        resetReplayControls(click.lastTick);
        EXPECT_EQ(replayBarTickAt(click.x), click.tick);
    }

    resetReplayControls(99);
    // Above the bar's reach, or another button: nothing.
    replayButtonPressed(sf::Mouse::Left, 600, windowHeight - replayBarReach - 1);
    replayButtonPressed(sf::Mouse::Right, 600, windowHeight - 1);
    replayPointerMoved(300, windowHeight - 1);
    EXPECT_TRUE(replayRequests.empty());
    // Pressed on it, then dragged anywhere: each place is asked for, until the button comes up.
    replayButtonPressed(sf::Mouse::Left, 600, windowHeight - replayBarReach);
    replayPointerMoved(300, 100);
    replayButtonReleased(sf::Mouse::Left);
    replayPointerMoved(900, windowHeight - 1);
    ASSERT_EQ(replayRequests.size(), 2u);
    EXPECT_EQ(replayRequests[0].kind, ReplayRequest::ToTick);
    EXPECT_EQ(replayRequests[0].tick, 50);
    EXPECT_EQ(replayRequests[1].tick, 25);
    // A run with no ticks has nowhere to go.
    resetReplayControls(-1);
    replayButtonPressed(sf::Mouse::Left, 600, windowHeight - 1);
    EXPECT_TRUE(replayRequests.empty());
}

// The bar shows where the replay stands: the share of the run played, drawn under the mark.
TEST(ReplayBar, FillsToTheTickShown) {
    const GameRun run = shippedRun();
    freshShippedLevel();
    beginReplay(run);
    ticks(435);
    recordDrawing();
    tick();
    // Tick 435 of 0..870 drawn: 436 of 871 ticks, half the width.
    std::vector<DrawItem> bars;
    for (const DrawItem& item : drawnItems) {
        if (item.kind == DrawRect && item.y == windowHeight - replayBarHeight) {
            bars.push_back(item);
        }
    }
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].width, windowWidth);
    EXPECT_EQ(bars[1].width, windowWidth / 2);
    EXPECT_EQ(bars[1].height, replayBarHeight);
}

} // namespace
