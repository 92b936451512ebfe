// The mouse poll: what it records, when it prints the click line, the click it leaves for
// the main loop's pass, and the real polling thread beside frames on the main thread.
#include "app/input/door.h"
#include "app/input/mouse_thread.h"
#include "app/loop/main_loop.h"
#include "app/loop/served_actions.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "game/actions.h"
#include "game/title_demo.h"
#include "support/harness.h"
#include "ui/demo.h"
#include "world/play_state.h"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Button = sf::Mouse::Button;

// What the devices show at one poll.
struct Poll {
    sf::Vector2i pointer;
    std::vector<Button> buttons;
    bool focused = true;
    bool pressEvent = false; // the window reported a left press since the last poll
};

struct PollCase {
    const char* name;
    std::vector<Poll> polls;
    std::string printed;
    int x, y;
    bool outside;
    bool paused = false;  // the click action has a button to hit only while paused
    bool toTitle = false; // ...and "Back to Menu" (or the win screen's link) was clicked
    bool won = false;     // the win screen shows, with its link
};

// Failures name the row instead of dumping its bytes.
void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

class MousePoll : public ::testing::TestWithParam<PollCase> {};

TEST_P(MousePoll, RecordsPrintsAndClicks) {
    const PollCase& c = GetParam();
    resetHarness();
    onTitleScreen = false;
    paused = c.paused;
    levelWon = c.won;

    testing::internal::CaptureStdout();
    for (const Poll& poll : c.polls) {
        fakePointer = poll.pointer;
        heldButtons = {poll.buttons.begin(), poll.buttons.end()};
        fakeFocus = poll.focused;
        if (poll.pressEvent) {
            sf::Event event{};
            event.type = sf::Event::MouseButtonPressed;
            event.mouseButton.button = Button::Left;
            handleEvent(event);
        }
        const bool titleBefore = onTitleScreen;
        const bool pausedBefore = paused;
        pollMouseOnce();
        // The poll itself decides nothing: the flags wait for the main loop's pass.
        EXPECT_EQ(onTitleScreen, titleBefore);
        EXPECT_EQ(paused, pausedBefore);
        serveHeldClick();
        serveGameActions(); // as the next tick does
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(mouseState.x, c.x);
    EXPECT_EQ(mouseState.y, c.y);
    EXPECT_EQ(mouseState.outside, c.outside);
    EXPECT_EQ(onTitleScreen, c.toTitle);
    EXPECT_EQ(paused, c.paused && !c.toTitle);
    EXPECT_EQ(levelWon, c.won) << "a click never touches the win flag";
}

const std::vector<Button> none;
const std::vector<Button> left{Button::Left};
const std::vector<Button> right{Button::Right};
const std::vector<Button> both{Button::Left, Button::Right};

INSTANTIATE_TEST_SUITE_P(
    Table, MousePoll,
    ::testing::Values(
        PollCase{"FirstPollPressPrintsStartValues",
                 {{{412, 305}, left}},
                 "Mouse: 0\t0\n",
                 412,
                 305,
                 false},
        PollCase{"OneLinePerLeftPress",
                 {{{412, 305}, none},
                  {{412, 305}, left},
                  {{412, 305}, left},
                  {{412, 305}, left},
                  {{100, 200}, none},
                  {{100, 200}, left}},
                 "Mouse: 412\t305\nMouse: 100\t200\n",
                 100,
                 200,
                 false},
        // A tap shorter than the gap between polls: only the window's event saw it.
        PollCase{"TapBetweenPollsPrintsOnceAndClicksOnce",
                 {{{200, 80}, none}, {{200, 80}, none, true, true}, {{200, 80}, none}},
                 "Mouse: 200\t80\n",
                 200,
                 80,
                 false,
                 true,
                 true},
        PollCase{"TapOutsideTheButtonPrintsButStaysPaused",
                 {{{600, 300}, none}, {{600, 300}, none, true, true}, {{600, 300}, none}},
                 "Mouse: 600\t300\n",
                 600,
                 300,
                 false,
                 true,
                 false},
        PollCase{"HeldPressWithItsEventPrintsOnce",
                 {{{412, 305}, none},
                  {{412, 305}, left, true, true},
                  {{412, 305}, left, true, true},
                  {{412, 305}, none}},
                 "Mouse: 412\t305\n",
                 412,
                 305,
                 false},
        PollCase{"RightButtonPrintsNothing",
                 {{{412, 305}, none}, {{412, 305}, right}, {{412, 305}, right}},
                 "",
                 412,
                 305,
                 false},
        PollCase{"LeftPressWhileRightHeldPrintsNothing",
                 {{{412, 305}, none}, {{412, 305}, right}, {{412, 305}, both}, {{412, 305}, left}},
                 "",
                 412,
                 305,
                 false},
        PollCase{"FarOutsideKeepsLastInsidePosition",
                 {{{500, 300}, none}, {{1300, 300}, none}, {{1300, 300}, left}},
                 "",
                 500,
                 300,
                 true},
        PollCase{"BackInsideClearsOutside",
                 {{{500, 300}, none}, {{1300, 300}, none}, {{501, 300}, none}},
                 "",
                 501,
                 300,
                 false},
        PollCase{"SamePixelAfterLeavingStaysOutside",
                 {{{500, 300}, none}, {{1300, 300}, none}, {{500, 300}, none}},
                 "",
                 500,
                 300,
                 true},
        PollCase{"LeftColumnIsOutside",
                 {{{500, 300}, none}, {{0, 300}, none}, {{0, 300}, left}},
                 "",
                 500,
                 300,
                 true},
        PollCase{"TopRowIsOutside", {{{500, 300}, none}, {{600, 0}, none}}, "", 500, 300, true},
        PollCase{"InnerAreaCorners", {{{1, 1}, none}, {{1199, 659}, none}}, "", 1199, 659, false},
        PollCase{"PressAtPollThatFirstSeesOutsideUsesPrevious",
                 {{{500, 300}, none}, {{0, 300}, left}},
                 "Mouse: 500\t300\n",
                 500,
                 300,
                 true},
        PollCase{"PressOutsideStillNoLineAfterMovingIn",
                 {{{500, 300}, none}, {{1300, 300}, none}, {{1300, 300}, left}, {{600, 300}, left}},
                 "",
                 600,
                 300,
                 false},
        PollCase{"UnfocusedChangesNothing",
                 {{{500, 300}, none}, {{700, 400}, left, false}, {{1300, 300}, right, false}},
                 "",
                 500,
                 300,
                 false},
        PollCase{"RightButtonRunsClickAction",
                 {{{200, 80}, none}, {{200, 80}, right}},
                 "",
                 200,
                 80,
                 false,
                 true,
                 true},
        PollCase{"ClickSeesPreviousPollsPosition",
                 {{{600, 300}, none}, {{200, 80}, left}},
                 "Mouse: 600\t300\n",
                 200,
                 80,
                 false,
                 true,
                 false},
        PollCase{"HeldButtonClicksAgainAtNextPoll",
                 {{{600, 300}, none}, {{200, 80}, left}, {{200, 80}, left}},
                 "Mouse: 600\t300\n",
                 200,
                 80,
                 false,
                 true,
                 true},
        PollCase{"UnfocusedPressDoesNotClick",
                 {{{200, 80}, none}, {{200, 80}, left, false}},
                 "",
                 200,
                 80,
                 false,
                 true,
                 false},
        // The pointer left the window over the button's place: its click is over nothing.
        PollCase{"PressOutsideOverTheButtonsPlaceDoesNotClick",
                 {{{200, 80}, none}, {{200, 0}, none}, {{200, 0}, left}},
                 "",
                 200,
                 80,
                 true,
                 true,
                 false},
        PollCase{"HeldOnTheWinScreensLinkReturns",
                 {{{600, 440}, none}, {{600, 440}, left}},
                 "Mouse: 600\t440\n",
                 600,
                 440,
                 false,
                 false,
                 true,
                 true},
        PollCase{"HeldBesideTheWinScreensLinkStays",
                 {{{410, 440}, none}, {{410, 440}, left}},
                 "Mouse: 410\t440\n",
                 410,
                 440,
                 false,
                 false,
                 false,
                 true}),
    [](const ::testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

TEST(MouseState, UnfocusedPollKeepsButtonsAsRecorded) {
    resetHarness();
    fakePointer = {300, 300};
    heldButtons = {Button::Left};
    testing::internal::CaptureStdout();
    pollMouseOnce();
    heldButtons.clear();
    fakeFocus = false;
    pollMouseOnce();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(mouseState.leftDown);
    EXPECT_TRUE(mouseState.buttonLatched);
}

// Polls that fall between two passes leave one click: the first, at the pointer its poll
// saw; a pass serves it once.
TEST(HeldClick, PollsBetweenTwoPassesLeaveTheFirstClick) {
    resetHarness();
    onTitleScreen = false;
    paused = true;
    testing::internal::CaptureStdout();
    fakePointer = {200, 80};
    pollMouseOnce();
    // The click sees the previous poll's pointer: (200, 80), (200, 80), then (600, 300).
    heldButtons = {Button::Left};
    for (const sf::Vector2i at :
         {sf::Vector2i(200, 80), sf::Vector2i(600, 300), sf::Vector2i(600, 300)}) {
        fakePointer = at;
        pollMouseOnce();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mouse: 200\t80\n");
    ASSERT_TRUE(paused);
    serveHeldClick();
    EXPECT_TRUE(paused) << "the return waits for the next tick";
    serveGameActions();
    EXPECT_TRUE(onTitleScreen);

    // Nothing waits now: a pass with no poll between acts on nothing.
    onTitleScreen = false;
    paused = true;
    serveHeldClick();
    serveGameActions();
    EXPECT_TRUE(paused);
    EXPECT_FALSE(onTitleScreen);
}

// A click left waiting when the window closes, or when the game starts afresh, never acts.
TEST(HeldClick, ClosingOrAFreshStartForgetsIt) {
    const auto holdOnBackToMenu = [] {
        onTitleScreen = false;
        paused = true;
        fakePointer = {200, 80};
        pollMouseOnce();
        heldButtons = {Button::Left};
        pollMouseOnce();
    };
    testing::internal::CaptureStdout();
    resetHarness();
    holdOnBackToMenu();
    stopMouseThread(); // as the main loop does before the window closes
    serveHeldClick();
    serveGameActions();
    EXPECT_TRUE(paused) << "a click acted after the close";

    resetHarness();
    holdOnBackToMenu();
    resetHarness();
    onTitleScreen = false;
    paused = true;
    serveHeldClick();
    serveGameActions();
    EXPECT_TRUE(paused) << "a click acted after a fresh start";
    testing::internal::GetCapturedStdout();
}

// The real thread holds the left button on "Back to Menu" while the main thread runs
// pause-screen ticks as the main loop does: the polls change nothing, and the return to
// the title screen comes whole with the pass that serves the click.
TEST(MouseThread, HeldClickOnBackToMenuActsWhenAPassServesIt) {
    using namespace std::chrono;
    resetHarness();
    loadLevelFromRows({"", "", "S", std::string(40, '#')});
    startPlay();
    ticks(2);
    paused = true;
    demoState = 4;
    demoX = 700;

    // Both threads read the scripted devices, so they are set before the thread starts
    // and left alone until it has stopped.
    fakePointer = {200, 80};
    heldButtons = {Button::Left};
    fakeFocus = true;

    testing::internal::CaptureStdout();
    startMouseThread();
    // Passes that serve nothing, until a poll has seen the button and a few more have come:
    // the thread alone leaves the game as it is.
    const auto deadline = steady_clock::now() + seconds(20);
    steady_clock::time_point seenDown = steady_clock::now();
    int pausedTicks = 0;
    while (steady_clock::now() < deadline &&
           (!mouseState.leftDown || steady_clock::now() - seenDown < milliseconds(200))) {
        if (!mouseState.leftDown) {
            seenDown = steady_clock::now();
        }
        {
            EXPECT_TRUE(paused);
            EXPECT_FALSE(onTitleScreen);
            tick();
            ++pausedTicks;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_TRUE(mouseState.leftDown) << "no poll saw the button";

    bool returned = false;
    while (!returned && steady_clock::now() < deadline) {
        {
            serveHeldClick();
            if (gameActionWaits(GameAction::ReturnToMenu)) {
                EXPECT_TRUE(paused) << "the return waits for the next tick";
                serveGameActions();
            }
            if (onTitleScreen) {
                returned = true;
                EXPECT_FALSE(paused);
                EXPECT_EQ(demoState, 0);
                EXPECT_EQ(demoX, -60);
                EXPECT_EQ(demoY, 570);
                EXPECT_FALSE(demoWaiting);
                tick(); // the first title frame starts the demo from its first step
                EXPECT_EQ(demoX, -55);
            } else {
                EXPECT_TRUE(paused) << "a pass that served no click left the pause";
                tick();
                ++pausedTicks;
            }
        }
        // The rest of a main-loop pass (display, events) runs outside the lock.
        std::this_thread::sleep_for(milliseconds(1));
    }

    const auto stopping = steady_clock::now();
    stopMouseThread();
    const auto stopTook = steady_clock::now() - stopping;
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(returned) << "no return to the title screen";
    EXPECT_GT(pausedTicks, 0);
    EXPECT_TRUE(onTitleScreen);
    EXPECT_EQ(printed, "Mouse: 0\t0\n"); // one press, printed at the first poll
    // A sleeping poll is woken, not waited out for its full period several times over.
    EXPECT_LT(duration_cast<milliseconds>(stopTook).count(), 1000);
}

// A replay in the window starts and hands over while the real thread polls, as when a run
// is watched: the polls leave the run alone until it ends, and nothing the thread reads is
// switched under it (the thread sanitizer build runs this).
TEST(MouseThread, ReplayStartsAndHandsOverWhileThePollsGoOn) {
    using namespace std::chrono;
    resetHarness();
    loadLevelFromRows({"", "", "S", std::string(40, '#')});
    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun("0 Space pointer=300,200\n3 +D\n10 pointer=300,200\n12 -D\n"
                         "end ticks 20 goal none damages 0\n",
                         run, error))
        << error;

    // Where the run puts the pointer differs from where the viewer's is, so a poll that got
    // through during the run would show.
    fakePointer = {700, 400};
    fakeFocus = true;
    startMouseThread();
    { startPlayback(run, true); }
    bool handedOver = false;
    int ticked = 0;
    const auto deadline = steady_clock::now() + seconds(20);
    while (!handedOver && steady_clock::now() < deadline) {
        {
            tick();
            // From the run's second pointer on: a poll already under way when the run began
            // has long landed by then.
            if (runMode == PlayingRun && ++ticked > 10) {
                EXPECT_EQ(mouseState.x, 300) << "a poll reached the game during the run";
            }
            handedOver = runMode == NoRun;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    // After the hand-over the viewer's pointer is polled again.
    const auto polled = steady_clock::now() + seconds(5);
    while (mouseState.x != 700 && steady_clock::now() < polled) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    stopMouseThread();

    ASSERT_TRUE(handedOver) << "the replay never handed over";
    EXPECT_EQ(runSoFar.ticks, 20);
    EXPECT_FALSE(onTitleScreen);
    EXPECT_EQ(mouseState.x, 700);
    EXPECT_EQ(mouseState.y, 400);
}

} // namespace
