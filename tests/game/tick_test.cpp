// The game's tick: it draws nothing, it leaves a list of what happened on the tick it happened
// (checked against the play state's own changes, tick by tick, through the input door), and the
// play state it works on is one value that can be copied, compared and put back.
#include "app/input/door.h"
#include "app/input/key_rules.h"
#include "app/loop/scheduler.h"
#include "common/render.h"
#include "common/state.h"
#include "game/tick.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

// What the play state says after a tick, for the events to be held against.
struct Snapshot {
    bool onGround, carrying, resetPending, levelWon, paused, scrollReturned;
    int damageCountdown;
    double y, verticalSpeed;
};

Snapshot snapshot() {
    return {player.onGround, player.carrying, player.resetPending, levelWon, paused, scrollReturned,
            damageCountdown, player.y,        player.verticalSpeed};
}

int count(const std::vector<GameEvent>& events, GameEventKind kind) {
    int n = 0;
    for (const GameEvent& event : events) {
        n += event.kind == kind;
    }
    return n;
}

const GameEvent* find(const std::vector<GameEvent>& events, GameEventKind kind) {
    for (const GameEvent& event : events) {
        if (event.kind == kind) {
            return &event;
        }
    }
    return nullptr;
}

// A scenario: a level laid out from pieces, and what the player does before given ticks.
struct EventCase {
    const char* name;
    std::vector<Tiles> layout;
    std::map<int, std::function<void()>> actions;
    std::vector<GameEventKind> mustHappen;
};

void PrintTo(const EventCase& c, std::ostream* out) {
    *out << c.name;
}

std::function<void()> press(Key key) {
    return [key] { pressKey(key); };
}

std::function<void()> tap(Key key) {
    return [key] {
        pressKey(key);
        releaseKey(key);
    };
}

std::function<void()> loseFocus() {
    return [] {
        Input blur;
        blur.kind = Input::Focus;
        blur.focused = false;
        enterInput(blur);
    };
}

const std::string floor40(40, '#');

// Play started on a level laid out from pieces, its ticks drawing no picture: the events and
// the state need none, and a picture a tick is slow in the sanitizer build's software GL.
void playWithoutPictures(const std::vector<Tiles>& layout) {
    playOn(layout);
    headlessDrawing = false;
}

class TickEvents : public ::testing::TestWithParam<EventCase> {};

// Every event comes on the tick whose play state shows it happened, and nothing that happened
// goes without its event.
TEST_P(TickEvents, EachEventComesOnTheTickItsChangeShows) {
    const EventCase& c = GetParam();
    playWithoutPictures(c.layout);
    Snapshot before = snapshot();
    std::map<GameEventKind, int> seen;
    for (int t = 0; t < 400; ++t) {
        const auto action = c.actions.find(t);
        if (action != c.actions.end()) {
            action->second();
        }
        tick();
        const Snapshot after = snapshot();
        const std::vector<GameEvent>& events = tickEvents;
        for (const GameEvent& event : events) {
            ++seen[event.kind];
        }
        SCOPED_TRACE("tick " + std::to_string(t));
        const bool restarted = count(events, EventRestart) > 0;
        const bool damageBegan = before.damageCountdown == 0 && after.damageCountdown > 0;

        EXPECT_EQ(count(events, EventJump),
                  before.onGround && !after.onGround && after.verticalSpeed > 0 && !restarted);
        // A damage stands the bot still too; a landing is a fall that ends on something.
        const bool landed = !before.onGround && after.onGround && !damageBegan && !restarted;
        EXPECT_EQ(count(events, EventLanding), landed);
        if (const GameEvent* landing = find(events, EventLanding)) {
            EXPECT_EQ(landing->fallSpeed, -before.verticalSpeed);
        }
        EXPECT_EQ(count(events, EventPickUp), !before.carrying && after.carrying);
        EXPECT_EQ(count(events, EventPutDown), before.carrying && !after.carrying && !restarted);
        EXPECT_EQ(count(events, EventDamage) + count(events, EventPitFall), damageBegan);
        EXPECT_EQ(count(events, EventPitFall), damageBegan && after.y > windowHeight);
        EXPECT_EQ(count(events, EventWalkBackEnd), !before.resetPending && after.resetPending);
        EXPECT_EQ(count(events, EventGoal), !before.levelWon && after.levelWon);
        for (const GameEvent& event : events) {
            if (event.kind == EventRestart && event.restart == RestartAfterDamage) {
                EXPECT_TRUE(before.scrollReturned && before.damageCountdown == 0);
            }
        }
        EXPECT_EQ(count(events, EventPause) > 0, !before.paused && after.paused);
        EXPECT_EQ(count(events, EventResume) > 0, before.paused && !after.paused && !restarted);
        before = after;
    }
    for (GameEventKind kind : c.mustHappen) {
        EXPECT_GT(seen[kind], 0) << "event kind " << kind << " never came";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TickEvents,
    ::testing::Values(
        // A crate in front of the bot: a jump, a pick-up, a put-down, and the crate's drop.
        EventCase{"JumpCarryPutDown",
                  {{10, 7, "SB"}, {11, 0, floor40}},
                  {{5, tap(Key::W)}, {40, tap(Key::Space)}, {60, tap(Key::Space)}},
                  {EventJump, EventLanding, EventPickUp, EventPutDown, EventCrateLanding}},
        // Running into a spike ball: the damage, the walk back, the level's restart.
        EventCase{"SpikeBallWalkBackRestart",
                  {{10, 7, "S"}, {10, 15, "RRRRRR"}, {11, 0, floor40}},
                  {{1, press(Key::D)}},
                  {EventDamage, EventWalkBackEnd, EventRestart}},
        // Running off the floor's end into the pit below the window.
        EventCase{"PitFall",
                  {{10, 7, "S"}, {11, 0, std::string(12, '#')}},
                  {{1, press(Key::D)}},
                  {EventPitFall, EventWalkBackEnd, EventRestart}},
        EventCase{"Goal", {{10, 7, "S..G"}, {11, 0, floor40}}, {{1, press(Key::D)}}, {EventGoal}},
        // R restarts; Escape pauses and (past its guard) resumes; a lost focus pauses.
        EventCase{
            "KeysPauseResumeRestart",
            {{10, 7, "S"}, {11, 0, floor40}},
            {{10, tap(Key::R)}, {20, tap(Key::Escape)}, {40, tap(Key::Escape)}, {60, loseFocus()}},
            {EventRestart, EventPause, EventResume}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST(TickEventsRestart, SaysWhyTheLevelRestarted) {
    playWithoutPictures({{10, 7, "S"}, {11, 0, floor40}});
    tick();
    ASSERT_EQ(count(tickEvents, EventRestart), 1);
    EXPECT_EQ(find(tickEvents, EventRestart)->restart, RestartFromTitle);
    tick();
    EXPECT_TRUE(tickEvents.empty());
    pressKey(Key::R);
    tick();
    ASSERT_EQ(count(tickEvents, EventRestart), 1);
    EXPECT_EQ(find(tickEvents, EventRestart)->restart, RestartByKey);
}

std::vector<DrawItem> drawnByTicks;

void keepItem(const DrawItem& item) {
    drawnByTicks.push_back(item);
}

TEST(Tick, DrawsNothingOnTheTitleScreenOrInPlay) {
    resetWithoutWindow();
    loadLevelFromRows({"", "", "", "", "", "", "", "", "", "...RRR", ".S...G", "######"});
    drawnByTicks.clear();
    drawer = keepItem;
    for (int t = 0; t < 60; ++t) {
        tickGame();
    }
    startPlay();
    pressKey(Key::D);
    for (int t = 0; t < 200; ++t) {
        tickGame();
    }
    drawer = drawNothing;
    EXPECT_TRUE(drawnByTicks.empty());
}

// --- the play state as one value ---

// A table of inputs over ticks: keys that go down and come up, run after run the same.
void playTable(int from, int count, const std::function<void(const PlayState&)>& afterTick) {
    static const Key keys[] = {Key::D, Key::A, Key::W, Key::Space, Key::S, Key::D};
    for (int t = from; t < from + count; ++t) {
        const Key key = keys[(t / 7) % 6];
        if (t % 7 == 0) {
            pressKey(key);
        } else if (t % 7 == 3) {
            releaseKey(key);
        }
        tick();
        afterTick(playState);
    }
}

TEST(PlayStateValue, CopiedPlayedOnAndPutBackPlaysOnTheSame) {
    playWithoutPictures({{9, 12, "B"},
                         {10, 7, "S...B.....B"},
                         {9, 20, "RRRRR"},
                         {11, 0, floor40 + "....." + floor40}});
    playTable(0, 50, [](const PlayState&) {});

    // The moment to come back to: the state, and the clock and keys around it.
    const PlayState kept = playState;
    const std::int32_t keptClock = fakeNowMs;
    const std::int32_t keptStamp = lastTickMs;
    const int keptPlayTicks = playTicks;

    std::vector<PlayState> first;
    playTable(50, 300, [&first](const PlayState& state) { first.push_back(state); });
    ASSERT_FALSE(samePlayState(first.front(), first.back())) << "the table must move things";

    for (Key key : {Key::D, Key::A, Key::W, Key::Space, Key::S}) {
        releaseKey(key);
    }
    playState = kept;
    fakeNowMs = keptClock;
    lastTickMs = keptStamp;
    playTicks = keptPlayTicks;
    ASSERT_TRUE(samePlayState(playState, kept));

    std::size_t tick = 0;
    playTable(50, 300, [&first, &tick](const PlayState& state) {
        EXPECT_TRUE(samePlayState(state, first[tick])) << "tick " << tick;
        ++tick;
    });
}

struct FieldCase {
    const char* name;
    std::function<void(PlayState&)> change;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayStateField : public ::testing::TestWithParam<FieldCase> {};

// The comparison looks at every part of the state, down to the frame record.
TEST_P(PlayStateField, ChangedFieldMakesTwoStatesDiffer) {
    playWithoutPictures({{10, 7, "SB"}, {10, 12, "RRR"}, {11, 0, floor40}});
    tick();
    const PlayState original = playState;
    PlayState changed = playState;
    GetParam().change(changed);
    EXPECT_TRUE(samePlayState(original, playState));
    EXPECT_FALSE(samePlayState(original, changed));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayStateField,
    ::testing::Values(
        FieldCase{"BotX", [](PlayState& s) { s.player.x += 1; }},
        FieldCase{"BotPickupTime", [](PlayState& s) { s.player.pickupTimeMs += 1; }},
        FieldCase{"CrateY", [](PlayState& s) { s.blocks[0].y += 1; }},
        FieldCase{"CrateIndex", [](PlayState& s) { s.blockIndex[0].column += 1; }},
        FieldCase{"BallVelocity", [](PlayState& s) { s.spikeBalls[0].velocityX *= -1; }},
        FieldCase{"ExtraBall", [](PlayState& s) { s.spikeBalls.push_back(s.spikeBalls[0]); }},
        FieldCase{"Scroll", [](PlayState& s) { s.scrollX -= 1; }},
        FieldCase{"Paused", [](PlayState& s) { s.paused = !s.paused; }},
        FieldCase{"JumpHeld", [](PlayState& s) { s.jumpHeld = !s.jumpHeld; }},
        FieldCase{"ReturnSpeed", [](PlayState& s) { s.scrollReturnSpeed += 1; }},
        FieldCase{"BodyTint", [](PlayState& s) { s.bodyAlpha[3] = 120; }},
        FieldCase{"DemoWait", [](PlayState& s) { s.demoWaitStart += 1; }},
        FieldCase{"AttemptTicks", [](PlayState& s) { s.attemptTicks += 1; }},
        FieldCase{"WonLastTick", [](PlayState& s) { s.wonLastTick = !s.wonLastTick; }},
        FieldCase{"RecordedView", [](PlayState& s) { s.frame.worldScrollX += 1; }},
        FieldCase{"RecordedCrate", [](PlayState& s) { s.frame.cratesShown[0].y += 1; }},
        FieldCase{"RecordedBotTint", [](PlayState& s) { s.frame.bot.bodyAlpha = 120; }},
        FieldCase{"RecordedDemoSteps", [](PlayState& s) { s.frame.demoStepCount += 1; }}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

} // namespace
