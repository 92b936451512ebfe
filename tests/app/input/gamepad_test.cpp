// The gamepad beside the keyboard: scripted pad inputs against the flags they must set,
// next to the key rules they borrow, and a replay that plays the shipped level's first
// section with the pad alone.
#include "app/loop/headless.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play.h"
#include "world/play_state.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Axis = sf::Joystick::Axis;

// Microsoft-layout buttons (most pads under Linux's joystick driver).
constexpr unsigned south = 0; // A
constexpr unsigned west = 2;  // X
constexpr unsigned start = 7; // Start

// One field per flag a pad input can set; currentFlags fills them in this order by position, so
// adding a field means adding its global there in the same place.
struct Flags {
    bool left, right, jump, fall, action, paused, title;
};

Flags currentFlags() {
    return {moveLeftHeld,    moveRightHeld, jumpHeld,     fallFastHeld,
            actionRequested, paused,        onTitleScreen};
}

// onTitle is put into onTitleScreen before the pad is plugged in, and after is the full flag set
// expected at the end, not only the flags the case changes.
struct PadCase {
    const char* name;
    bool onTitle;
    std::function<void()> inputs; // what the pad does, after it is plugged in
    Flags after;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const PadCase& c, std::ostream* out) {
    *out << c.name;
}

class PadRules : public ::testing::TestWithParam<PadCase> {};

// Each case starts from a reset harness and a two-tile level, so no flag carries over from an
// earlier case.
TEST_P(PadRules, SetTheFlagsTheKeysWould) {
    const PadCase& c = GetParam();
    resetHarness();
    loadLevelFromRows({"", "S", "#"});
    onTitleScreen = c.onTitle;
    fakeNowMs = 1000; // past the Escape guard
    plugPad();
    c.inputs();
    const Flags got = currentFlags();
    EXPECT_EQ(got.left, c.after.left);
    EXPECT_EQ(got.right, c.after.right);
    EXPECT_EQ(got.jump, c.after.jump);
    EXPECT_EQ(got.fall, c.after.fall);
    EXPECT_EQ(got.action, c.after.action);
    EXPECT_EQ(got.paused, c.after.paused);
    EXPECT_EQ(got.title, c.after.title);
}

// The baseline in play: nothing held, not paused, off the title; every case either expects it
// unchanged or with one field turned on.
const Flags inPlay{false, false, false, false, false, false, false};

// Copies f and sets one field through a pointer to member, e.g. with(inPlay, &Flags::left) is the
// baseline with only left true.
Flags with(Flags f, bool Flags::*field) {
    f.*field = true;
    return f;
}

// The last argument names each test after its case's name, so the names must be unique valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, PadRules,
    ::testing::Values(
        PadCase{"StickLeftMovesLeft", false, [] { movePadAxis(Axis::X, -60); },
                with(inPlay, &Flags::left)},
        PadCase{"StickInsideTheDeadZoneDoesNothing", false, [] { movePadAxis(Axis::X, -30); },
                inPlay},
        PadCase{"DPadRightMovesRight", false, [] { movePadAxis(Axis::PovX, 100); },
                with(inPlay, &Flags::right)},
        PadCase{"HeldDirectionStaysWhileTheStickWobbles", false,
                [] {
                    // X rising from 80 to 95 keeps right held, and Y at 10 lies inside the dead
                    // zone, so the wobble changes nothing.
                    movePadAxis(Axis::X, 80);
                    movePadAxis(Axis::X, 95);
                    movePadAxis(Axis::Y, 10);
                },
                with(inPlay, &Flags::right)},
        PadCase{"ReleasingTheStickClearsItsMove", false,
                [] {
                    movePadAxis(Axis::X, 80);
                    movePadAxis(Axis::X, 0);
                },
                inPlay},
        PadCase{"StickDownFallsFast", false, [] { movePadAxis(Axis::Y, 90); },
                with(inPlay, &Flags::fall)},
        PadCase{"DPadDownFallsFast", false, [] { movePadAxis(Axis::PovY, -100); },
                with(inPlay, &Flags::fall)},
        PadCase{"SouthJumps", false, [] { pressPadButton(south); }, with(inPlay, &Flags::jump)},
        PadCase{"WestPicksUp", false, [] { pressPadButton(west); }, with(inPlay, &Flags::action)},
        PadCase{"WestOnTheTitleStartsPlay", true, [] { pressPadButton(west); }, inPlay},
        PadCase{"StartPauses", false, [] { pressPadButton(start); }, with(inPlay, &Flags::paused)},
        PadCase{"StartTwice300MsApartTogglesOnce", false,
                [] {
                    // The second press comes 300 ms after the first, inside the guard, so it is
                    // dropped and the game stays paused.
                    pressPadButton(start);
                    releasePadButton(start);
                    fakeNowMs += 300;
                    pressPadButton(start);
                },
                with(inPlay, &Flags::paused)},
        PadCase{"StartAgainAfterTheGuardResumes", false,
                [] {
                    pressPadButton(start);
                    releasePadButton(start);
                    // 501 ms is past the guard, so the second press toggles pause off again.
                    fakeNowMs += 501;
                    pressPadButton(start);
                },
                inPlay},
        PadCase{"StartOnTheTitleDoesNothing", true, [] { pressPadButton(start); },
                with(inPlay, &Flags::title)},
        PadCase{"UnpluggedInPlayLetsGoAndPauses", false,
                [] {
                    // In play, unplugging clears the held left and pauses; on the title below, it
                    // only clears the held move.
                    movePadAxis(Axis::X, -90);
                    unplugPad();
                },
                with(inPlay, &Flags::paused)},
        PadCase{"UnpluggedOnTheTitleOnlyLetsGo", true,
                [] {
                    movePadAxis(Axis::X, 90);
                    unplugPad();
                },
                with(inPlay, &Flags::title)},
        PadCase{"ASecondPadIsIgnored", false, [] { pressPadButton(south, 1); }, inPlay}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

TEST(Pad, SonyPadsHaveTheirOwnButtonNumbers) {
    resetHarness();
    loadLevelFromRows({"", "S", "#"});
    onTitleScreen = false;
    fakeNowMs = 1000;
    // The vendor is set before plugPad; buttons are pressed and never released, so the flags build
    // up across the three presses.
    fakePadVendor = 0x054C;
    plugPad();
    pressPadButton(2); // triangle: nothing
    EXPECT_FALSE(actionRequested);
    pressPadButton(3); // square
    EXPECT_TRUE(actionRequested);
    pressPadButton(9); // options
    EXPECT_TRUE(paused);
}

TEST(Pad, APadPluggedInLaterWorksAtOnceAndNeverTouchesTheMouse) {
    resetHarness();
    loadLevelFromRows({"", "S", "#"});
    onTitleScreen = false;
    // The captured stdout must stay empty while pad 3, plugged in with no other setup, moves and
    // jumps.
    testing::internal::CaptureStdout();
    plugPad(3);
    movePadAxis(Axis::X, 100, 3);
    EXPECT_TRUE(moveRightHeld);
    pressPadButton(south, 3);
    EXPECT_TRUE(jumpHeld);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The first section of the shipped level (over a low wall and a pit) with the pad alone:
// the stick held right from the start, the south button tapped where the winning run jumps.
TEST(Pad, PlaysTheShippedLevelsFirstSection) {
    resetWithoutWindow();
    loadLevel();
    resetPlayer();
    plugPad();
    // On the title a west press starts play, as the table's case shows, so the run begins in play.
    pressPadButton(west);
    releasePadButton(west);
    ASSERT_FALSE(onTitleScreen);
    movePadAxis(Axis::X, 100);
    for (int t = 0; t < 120; ++t) {
        // Each tap is a press and release before that tick runs, at ticks 25 and 58 while the
        // stick stays held right.
        if (t == 25 || t == 58) {
            pressPadButton(south);
            releasePadButton(south);
        }
        tick();
        // damageCountdown must stay zero on every tick, so the bot takes no hit on its way.
        ASSERT_EQ(damageCountdown, 0) << describeBotState(t);
    }
    // Past the first pit, standing on the far side.
    const double levelX = player.x - scrollX;
    EXPECT_GT(levelX, 30 * 25) << describeBotState(120);
    EXPECT_TRUE(player.onGround);
}

} // namespace
