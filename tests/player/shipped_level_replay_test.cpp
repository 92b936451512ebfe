// The shipped level stays winnable: a recorded run plays the real game from the title
// screen to the goal without a scratch. Also checks the replay table reader and runner.
#include "app/shell.h"
#include "player/player.h"
#include "support/harness.h"
#include "support/replay.h"
#include "world/level.h"
#include "world/play.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>

using Key = sf::Keyboard::Key;

namespace {

// A winning run of "level editor/blueprint.png". Ticks count from the first tick of play;
// each line's keys go down (+), come up (-) or are tapped just before that tick.
const char* const winningRun = R"(
# Start, a low wall and a first pit: run right and hop both.
0    +D
25   W         # over the low wall
58   W         # over the pit

# The wide pit: at full speed, jump just before the edge.
124  W
155  W         # out of the landing dip

# The high step: carry the block, put it down two tiles short of the face, climb.
179  Space     # take the block
195  -D Space  # put it down against the face
197  +D W      # onto the block
219  W         # up the face

# The tunnel: take the block, follow the ball in, shut its tunnel, climb out.
274  -D Space  # take the block and let the ball get ahead
290  +D
332  -D Space  # block down in the shaft: the ball is shut in
334  +D W      # onto the block
345  W         # out of the shaft

# The wall two tiles too high: stack both blocks against it.
404  Space     # first block
410  W         # over the second
441  -D Space  # first block down at the wall
443  +A
450  -A Space  # back for the second
452  +D
461  -D W      # jump beside the first...
467  Space     # ...and drop the second on top of it
485  +D W      # onto the stack
505  W         # up the wall

# The plateau ball comes back towards the landing: run on and jump it as it comes.
536  W

# The den: from the ledge, drop a block to shut the ball in, then carry the other two to
# the goal wall and stack them.
620  Space     # first block...
622  W         # ...over the other two...
646  -D Space  # ...and down from the edge onto the den's mouth
648  +A
651  -A Space  # second block
653  +D
690  -D Space  # down two tiles short of the goal wall
692  +A
714  W         # back up onto the ledge
740  -A Space  # third block
742  +D
786  -D W      # jump beside the second...
792  Space     # ...and drop the third on top of it
810  +D W      # onto the stack
832  W         # up the goal wall; running on reaches the goal
)";

// The run wins at its 871st tick; the bound only stops a run that has lost its way.
constexpr int tickBound = 950;

TEST(ShippedLevel, RecordedRunReachesTheGoalUnharmed) {
    resetHarness(); // back in the repository root, where the real blueprint lies
    loadLevel();
    loadPlayerTextures();
    ASSERT_GT(levelWidth, 0) << "the shipped blueprint did not load";
    startPlay();
    ASSERT_FALSE(onTitleScreen);

    std::string error;
    const std::vector<ReplayEvent> events = parseReplay(winningRun, &error);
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
    loadPlayerTextures();
}

TEST(ReplayRunner, SendsEventsBeforeTheirTickAndStopsWhenAsked) {
    resetHarness();
    loadFlatFloor();
    startPlay();
    // D down before tick 0 and up before tick 5: exactly five moves from rest.
    const std::vector<ReplayEvent> walk = parseReplay("0 +D\n5 -D");

    const ReplayOutcome full = runReplay(walk, 10, nullptr);
    EXPECT_EQ(full.ticks, 10);
    EXPECT_FALSE(full.stopped);
    EXPECT_NEAR(player.x, 210 + 5.0 + 5.01 + 5.03 + 5.06 + 5.10, 1e-9);

    resetHarness();
    loadFlatFloor();
    startPlay();
    // The first move reaches 215, the second passes it: the run ends after tick 1.
    const ReplayOutcome cut = runReplay(walk, 10, [] { return player.x > 215; });
    EXPECT_EQ(cut.ticks, 2);
    EXPECT_TRUE(cut.stopped);
}

} // namespace
