// The shipped level stays winnable: a recorded run plays the real game from the title
// screen to the goal without a scratch. Also checks the replay table reader and runner.
#include "app/replay.h"
#include "app/shell.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using Key = sf::Keyboard::Key;

namespace {

// The tick the run wins at: any change in how the world answers shows up as another one.
constexpr int winningTick = 871;
// Only stops a run that has lost its way.
constexpr int tickBound = 950;

TEST(ShippedLevel, RecordedRunReachesTheGoalUnharmed) {
    resetWithoutWindow(); // back in the repository root, where the real blueprint lies
    loadLevel();
    resetPlayer();
    ASSERT_GT(levelWidth, 0) << "the shipped blueprint did not load";
    startPlay();
    ASSERT_FALSE(onTitleScreen);

    std::ifstream file("level editor/winning run.txt");
    ASSERT_TRUE(file) << "the shipped run is missing";
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::string error;
    const std::vector<ReplayEvent> events = parseReplay(text, &error);
    ASSERT_EQ(error, "");
    std::string firstDamage;
    const ReplayOutcome run = runReplay(
        events, tickBound, [] { return levelWon.load(); },
        [&](int t) {
            if (damageCountdown != 0 && firstDamage.empty()) {
                firstDamage = describeBotState(t);
            }
        });

    EXPECT_EQ(firstDamage, "") << "the bot was damaged on the way";
    EXPECT_TRUE(run.stopped) << "no win within " << tickBound
                             << " ticks; at the end: " << describeBotState(run.ticks - 1);
    EXPECT_EQ(run.ticks, winningTick);
}

TEST(LevelWithoutDisplay, ABlueprintLoadsAndPlaysWithNoWindowAtAll) {
    // Checking, previewing and verifying levels run where no desktop is.
    unsetenv("DISPLAY");
    resetWithoutWindow();
    loadLevelFromRows({"", "", "S  G", "####"});
    EXPECT_EQ(walls.size(), 4u);
    EXPECT_EQ(goalTiles.size(), 1u);
    startPlay();
    recordDrawing();
    ticks(3);
    EXPECT_EQ(drawnPictures("wall").size(), 3u * 4u);
    EXPECT_EQ(window, nullptr);
}

TEST(ReplayTable, ReadsTicksKeysAndKinds) {
    const std::vector<ReplayEvent> events = parseReplay(R"(
        # a comment line, then a blank one

        0  +D          # down
        7  W Space     # taps, in the order written
        12 -D  +Left
    )");

    struct Expected {
        int tick;
        Key key;
        ReplayEvent::Kind kind;
    };
    const Expected expected[] = {
        {0, Key::D, ReplayEvent::Press},     {7, Key::W, ReplayEvent::Tap},
        {7, Key::Space, ReplayEvent::Tap},   {12, Key::D, ReplayEvent::Release},
        {12, Key::Left, ReplayEvent::Press},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].tick, expected[i].tick) << "event " << i;
        EXPECT_EQ(events[i].key, expected[i].key) << "event " << i;
        EXPECT_EQ(events[i].kind, expected[i].kind) << "event " << i;
    }
}

TEST(ReplayTable, RejectsMalformedLines) {
    // Each of these would otherwise drop or misplace a key silently.
    const char* const broken[] = {
        "+D",         // no tick
        "4x +D",      // tick with trailing junk
        "-3 +D",      // negative tick
        "5 +Q",       // unknown key
        "5 ++D",      // doubled sign
        "5",          // a tick without events
        "5 +D\n5 -D", // tick repeated
        "9 +D\n5 -D", // ticks going back
    };
    for (const char* text : broken) {
        std::string error;
        EXPECT_TRUE(parseReplay(text, &error).empty()) << text;
        EXPECT_NE(error, "") << text;
    }
}

// A flat floor in row 19 with the start above it in column 7: the bot starts at x 210.
void loadFlatFloor() {
    sf::Image level;
    level.create(40, 22, sf::Color::White);
    for (unsigned x = 0; x < 40; ++x) {
        level.setPixel(x, 19, sf::Color::Black);
    }
    level.setPixel(7, 18, sf::Color::Blue);
    useBlueprint(level);
    loadLevel();
    resetPlayer();
}

TEST(ReplayRunner, SendsEventsBeforeTheirTickAndStopsWhenAsked) {
    resetWithoutWindow();
    loadFlatFloor();
    startPlay();
    // D down before tick 0 and up before tick 5: exactly five moves from rest.
    const std::vector<ReplayEvent> walk = parseReplay("0 +D\n5 -D");

    const ReplayOutcome full = runReplay(walk, 10, nullptr);
    EXPECT_EQ(full.ticks, 10);
    EXPECT_FALSE(full.stopped);
    EXPECT_NEAR(player.x, 210 + 5.0 + 5.01 + 5.03 + 5.06 + 5.10, 1e-9);

    resetWithoutWindow();
    loadFlatFloor();
    startPlay();
    // The first move reaches 215, the second passes it: the run ends after tick 1.
    const ReplayOutcome cut = runReplay(walk, 10, [] { return player.x > 215; });
    EXPECT_EQ(cut.ticks, 2);
    EXPECT_TRUE(cut.stopped);
}

} // namespace
