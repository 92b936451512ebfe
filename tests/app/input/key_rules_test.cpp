// The key-press and key-release rules: every event re-asks the keyboard for every key,
// latched requests survive releases, and the pause blocks new input.
#include "app/input/key_rules.h"
#include "app/loop/main_loop.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"

#include <gtest/gtest.h>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

struct Flags {
    bool left, right, jump, fall, action;
};

Flags currentFlags() {
    return {moveLeftHeld, moveRightHeld, jumpHeld, fallFastHeld, actionRequested};
}

// One row: the state before, the keys held down, the event, and the flags after.
struct KeyCase {
    const char* name;
    bool paused;
    Flags before;
    std::vector<Key> down;
    bool press; // a key-press event (else a key release)
    Flags after;
};

class KeyRules : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRules, SetsAndClearsFlags) {
    const KeyCase& c = GetParam();
    resetHarness();
    onTitleScreen = false;
    paused = c.paused;
    moveLeftHeld = c.before.left;
    moveRightHeld = c.before.right;
    jumpHeld = c.before.jump;
    fallFastHeld = c.before.fall;
    actionRequested = c.before.action;
    for (Key key : c.down) {
        heldKeys.insert(key);
    }

    sf::Event event{};
    event.type = c.press ? sf::Event::KeyPressed : sf::Event::KeyReleased;
    event.key.code = Key::LShift; // the rules never look at the reported key
    handleEvent(event);

    const Flags got = currentFlags();
    EXPECT_EQ(got.left, c.after.left);
    EXPECT_EQ(got.right, c.after.right);
    EXPECT_EQ(got.jump, c.after.jump);
    EXPECT_EQ(got.fall, c.after.fall);
    EXPECT_EQ(got.action, c.after.action);
    EXPECT_EQ(paused, c.paused);
}

const Flags none{false, false, false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Table, KeyRules,
    ::testing::Values(
        KeyCase{
            "AandDsetBoth", false, none, {Key::A, Key::D}, true, {true, true, false, false, false}},
        KeyCase{"ArrowsCountToo",
                false,
                none,
                {Key::Left, Key::Up, Key::Down},
                true,
                {true, false, true, true, false}},
        KeyCase{"ReleaseDWhileAHeld",
                false,
                {true, true, false, false, false},
                {Key::A},
                false,
                {true, false, false, false, false}},
        KeyCase{"ReleaseAWhileLeftHeld",
                false,
                {true, false, false, false, false},
                {Key::Left},
                false,
                {true, false, false, false, false}},
        KeyCase{"ReleaseLastLeftKey", false, {true, false, false, false, false}, {}, false, none},
        KeyCase{"OtherKeyReappliesHeldA",
                false,
                none,
                {Key::A, Key::LShift},
                true,
                {true, false, false, false, false}},
        KeyCase{"PressDoesNotClearUnheld",
                false,
                {true, true, true, true, true},
                {},
                true,
                {true, true, true, true, true}},
        KeyCase{"ReleaseKeepsLatchedRequests",
                false,
                {false, false, true, true, true},
                {},
                false,
                {false, false, true, true, true}},
        KeyCase{"SpaceInPlayRequestsAction",
                false,
                none,
                {Key::Space},
                true,
                {false, false, false, false, true}},
        KeyCase{"PausedPressSetsNothing",
                true,
                none,
                {Key::A, Key::D, Key::W, Key::S, Key::Space},
                true,
                none},
        KeyCase{"PausedReleaseStillClears",
                true,
                {true, true, true, false, false},
                {},
                false,
                {false, false, true, false, false}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyRulesTitle, SpaceStartsPlayWithoutAnActionThenRepeatRequestsOne) {
    resetHarness();
    loadLevelFromRows({"", "", "S", "####"});
    heldKeys.insert(Key::D);
    moveRightHeld = true; // pressed on the title screen: the start of play forgets it
    pressKey(Key::Space);
    EXPECT_FALSE(onTitleScreen);
    EXPECT_FALSE(actionRequested);
    EXPECT_FALSE(moveRightHeld);
    EXPECT_DOUBLE_EQ(player.x, 210);

    pressKey(Key::Space); // the key repeat of a held Space
    EXPECT_TRUE(actionRequested);
    EXPECT_TRUE(moveRightHeld);
}

TEST(KeyRulesTitle, EscapeOnTitleScreenDoesNothing) {
    resetHarness();
    fakeNowMs = 5000;
    pressKey(Key::Escape);
    EXPECT_FALSE(paused);
    EXPECT_EQ(lastPauseToggleMs, 0);
}

TEST(EscapeGuard, TogglesAtMostOncePer500MsStrictly) {
    resetHarness();
    onTitleScreen = false;
    heldKeys.insert(Key::Escape);
    // (time of the key-press event, paused afterwards)
    const std::vector<std::pair<int, bool>> presses = {
        {1000, true},  // first toggle
        {1300, true},  // 300 ms later: ignored
        {1500, true},  // exactly 500 ms after the toggle: ignored
        {1501, false}, // more than 500 ms: resumes
        {1900, false}, // held key repeating: ignored
        {2002, true},  // the next repeat beyond 500 ms pauses again
    };
    for (const auto& [time, expectPaused] : presses) {
        fakeNowMs = time;
        pressKey(Key::Escape);
        EXPECT_EQ(paused, expectPaused) << "at " << time << " ms";
    }
    EXPECT_EQ(lastPauseToggleMs, 2002);
}

TEST(EscapeGuard, SpaceAndEscapeTogetherStartPlayAndPause) {
    resetHarness();
    loadLevelFromRows({"", "", "S", "####"});
    fakeNowMs = 2000;
    heldKeys.insert(Key::Escape);
    pressKey(Key::Space); // the Escape rule sees the title screen just left
    EXPECT_FALSE(onTitleScreen);
    EXPECT_TRUE(paused);
}

} // namespace

// A tap shorter than a frame: the key is already up when its press event is handled.
struct TapCase {
    const char* name;
    bool onTitle;
    Key key;
    bool startsPlay;
    Flags after;
    bool pauses;
};

void PrintTo(const TapCase& c, std::ostream* out) {
    *out << c.name;
}

class QuickTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(QuickTap, CountsTheEventsOwnKeyAsDown) {
    const TapCase& c = GetParam();
    resetHarness();
    loadLevelFromRows({"", "S", "#"});
    onTitleScreen = c.onTitle;
    fakeNowMs = 1000; // past the Escape guard

    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = c.key; // ...while the keyboard already reports every key up
    handleEvent(event);

    EXPECT_EQ(onTitleScreen, c.onTitle && !c.startsPlay);
    const Flags got = currentFlags();
    EXPECT_EQ(got.left, c.after.left);
    EXPECT_EQ(got.right, c.after.right);
    EXPECT_EQ(got.jump, c.after.jump);
    EXPECT_EQ(got.fall, c.after.fall);
    EXPECT_EQ(got.action, c.after.action);
    EXPECT_EQ(paused, c.pauses);

    // Its release follows as usual and clears a move flag the tap set.
    event.type = sf::Event::KeyReleased;
    handleEvent(event);
    EXPECT_FALSE(moveLeftHeld);
    EXPECT_FALSE(moveRightHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuickTap,
    ::testing::Values(
        TapCase{"SpaceOnTitleStartsPlay", true, Key::Space, true, none, false},
        TapCase{"SpaceInPlayRequestsAnAction",
                false,
                Key::Space,
                false,
                {false, false, false, false, true},
                false},
        TapCase{"WJumps", false, Key::W, false, {false, false, true, false, false}, false},
        TapCase{"UpJumps", false, Key::Up, false, {false, false, true, false, false}, false},
        TapCase{"SFallsFast", false, Key::S, false, {false, false, false, true, false}, false},
        TapCase{"LeftMoves", false, Key::Left, false, {true, false, false, false, false}, false},
        TapCase{"DMoves", false, Key::D, false, {false, true, false, false, false}, false},
        TapCase{"EscapePauses", false, Key::Escape, false, none, true},
        TapCase{"EscapeOnTitleNothing", true, Key::Escape, false, none, false}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });
