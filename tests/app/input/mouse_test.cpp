// The mouse poll: what it records, when it prints the click line, and the real polling
// thread running its click action against frames on the main thread.
#include "app/input/door.h"
#include "app/input/mouse_thread.h"
#include "app/loop/main_loop.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "common/state.h"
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
    bool toTitle = false; // ...and "Back to Menu" was clicked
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
        pollMouseOnce();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(mouseState.x, c.x);
    EXPECT_EQ(mouseState.y, c.y);
    EXPECT_EQ(mouseState.outside, c.outside);
    EXPECT_EQ(onTitleScreen, c.toTitle);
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
                 false}),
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

// The real thread holds the left button on "Back to Menu" while the main thread runs
// pause-screen ticks under the game lock, as the main loop does: the return to the
// title screen must land between two ticks, whole.
TEST(MouseThread, HeldClickOnBackToMenuLandsWholeBetweenTicks) {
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
    bool returned = false;
    int pausedTicks = 0;
    const auto deadline = steady_clock::now() + seconds(20);
    while (!returned && steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> hold(gameMutex);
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
                EXPECT_TRUE(paused) << "half a reset seen by a tick";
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
    {
        std::lock_guard<std::mutex> hold(gameMutex);
        startPlayback(run, true);
    }
    bool handedOver = false;
    int ticked = 0;
    const auto deadline = steady_clock::now() + seconds(20);
    while (!handedOver && steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> hold(gameMutex);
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
