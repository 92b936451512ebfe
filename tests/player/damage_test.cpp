// What hurts the bot and how it gets back: the overlap test, leaving the window, a spike
// ball, the walk back to the start beside the view's return, and the reset that ends it.
#include "common/state.h"
#include "player/damage.h"
#include "player/player.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "world/level.h"
#include "world/play_state.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

// The start marker on row 10 puts the bot's top at 270, standing on row 11.
constexpr double standY = 270;

// The bot's four body pictures all carry this alpha.
bool bodyAlphaIs(int alpha) {
    for (std::uint8_t bodyAlpha : playState.bodyAlpha) {
        if (bodyAlpha != alpha) {
            return false;
        }
    }
    return true;
}

// Turns a tick that never returns into a failed run instead of a hung one.
class HangGuard {
  public:
    explicit HangGuard(unsigned seconds) {
        std::signal(SIGALRM, [](int) {
            const char message[] = "a tick never returned\n";
            [[maybe_unused]] const auto written = write(2, message, sizeof message - 1);
            _exit(1);
        });
        alarm(seconds);
    }
    ~HangGuard() { alarm(0); }
};

struct TouchCase {
    const char* name;
    int boxX, boxY; // a 30 x 30 box against the bot's 30 x 60 at (100, 200)
    bool touches;
};

void PrintTo(const TouchCase& c, std::ostream* out) {
    *out << c.name;
}

class Overlap : public ::testing::TestWithParam<TouchCase> {};

TEST_P(Overlap, CornersCountWithTheLeftAndTopEdgesInside) {
    const TouchCase& c = GetParam();
    playOn({{10, 7, "S"}});
    player.x = 100;
    player.y = 200;
    player.onGround = false;
    player.verticalSpeed = 3;
    jumpHeld = true;

    EXPECT_EQ(overlapsPlayer(c.boxX, c.boxY, false), c.touches);
    EXPECT_FALSE(player.onGround); // the goal's test changes nothing
    EXPECT_TRUE(bodyAlphaIs(255));

    EXPECT_EQ(overlapsPlayer(c.boxX, c.boxY, true), c.touches);
    EXPECT_EQ(player.onGround, c.touches);
    EXPECT_EQ(player.verticalSpeed == 0, c.touches);
    EXPECT_EQ(jumpHeld, !c.touches);
    EXPECT_TRUE(bodyAlphaIs(c.touches ? 120 : 255));
    EXPECT_EQ(damageCountdown, 0); // setting it is the caller's part
    EXPECT_DOUBLE_EQ(player.x, 100);
    EXPECT_DOUBLE_EQ(player.y, 200);
}

INSTANTIATE_TEST_SUITE_P(Table, Overlap,
                         ::testing::Values(TouchCase{"RightCornersOnLeftEdge", 71, 200, true},
                                           TouchCase{"OnePixelLeft", 70, 200, false},
                                           TouchCase{"LeftCornersOnRightColumn", 129, 200, true},
                                           TouchCase{"OnePixelRight", 130, 200, false},
                                           TouchCase{"BottomCornersOnTopRow", 100, 171, true},
                                           TouchCase{"OnePixelAbove", 100, 170, false},
                                           TouchCase{"TopCornersOnBottomRow", 100, 259, true},
                                           TouchCase{"OnePixelBelow", 100, 260, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BoundsCase {
    const char* name;
    double x, y;
    bool useKey;
    Key key;
    bool damaged;
    double afterX, afterY; // a damaged bot has already walked 6 steps back
};

void PrintTo(const BoundsCase& c, std::ostream* out) {
    *out << c.name;
}

class LeavingTheWindow : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(LeavingTheWindow, DamagesOnlyBeyondTheBoundary) {
    const BoundsCase& c = GetParam();
    // 1200 wide, so nothing scrolls; a pit in columns 20 to 22.
    playOn({{10, 7, "S"}, {11, 0, std::string(20, '#') + "   " + std::string(17, '#')}});
    player.x = c.x;
    player.y = c.y;
    if (c.useKey) {
        pressKey(c.key);
    }
    tick();
    EXPECT_EQ(damageCountdown, c.damaged ? 2 : 0);
    EXPECT_TRUE(bodyAlphaIs(c.damaged ? 120 : 255));
    EXPECT_NEAR(player.x, c.afterX, 1e-9);
    EXPECT_NEAR(player.y, c.afterY, 1e-9);
    if (c.damaged) {
        EXPECT_TRUE(player.onGround);
        EXPECT_DOUBLE_EQ(player.verticalSpeed, 0);
    }
}

// One tick moves the bot by 5 (or drops it by 1) onto each boundary or half a pixel past it.
// Past the floor's right end the bot also starts to drop.
INSTANTIATE_TEST_SUITE_P(
    Table, LeavingTheWindow,
    ::testing::Values(
        BoundsCase{"LeftOnTheEdge", -10, standY, true, Key::A, false, -15, standY},
        BoundsCase{"LeftBeyond", -10.5, standY, true, Key::A, true, -15.5 + 6, standY},
        BoundsCase{"RightOnTheEdge", 1210, standY, true, Key::D, false, 1215, 271},
        BoundsCase{"RightBeyond", 1210.5, standY, true, Key::D, true, 1215.5 - 6, 271},
        BoundsCase{"BottomOnTheEdge", 630, 659, false, Key::A, false, 630, 660},
        BoundsCase{"BottomBeyond", 630, 659.5, false, Key::A, true, 630 - 6, 660.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Damage, ASpikeBallStopsTheJumpAndTheBotWalksStraightDownInItsColumn) {
    // A ball that never moves, two tiles above the bot's head.
    playOn({{6, 7, "R"}, {10, 7, "S"}, {11, 0, std::string(20, '#')}});
    pressKey(Key::W);
    releaseKey(Key::W);
    ticks(7);
    ASSERT_NEAR(player.y, standY - 66.5, 1e-9);
    ASSERT_EQ(damageCountdown, 0);
    ASSERT_TRUE(jumpHeld);

    tick(); // the ball now touches the bot's head before it moves
    EXPECT_GT(damageCountdown, 0);
    EXPECT_TRUE(bodyAlphaIs(120));
    EXPECT_TRUE(player.onGround);
    EXPECT_DOUBLE_EQ(player.verticalSpeed, 0);
    EXPECT_FALSE(jumpHeld);
    EXPECT_NEAR(player.y, standY - 60.5, 1e-9);
    EXPECT_DOUBLE_EQ(player.x, 210);
}

TEST(WalkBack, GoesAcrossFirstThenUpAtMostSixPerTickAndEndsInAFullReset) {
    // A bottomless pit from screen 300 to 449 right of the start.
    playOn({{19, 7, "S"}, {20, 0, std::string(10, '#') + "     " + std::string(25, '#')}});
    const double startY = 540;
    pressKey(Key::D);
    for (int guard = 0; player.y == startY && guard < 40; ++guard) {
        tick();
    }
    releaseKey(Key::D);
    for (int guard = 0; damageCountdown == 0 && guard < 40; ++guard) {
        tick();
    }
    ASSERT_EQ(damageCountdown, 2);
    ASSERT_GT(player.y, 660);
    ASSERT_NEAR(player.x, 303.16 - 6, 1e-9); // stepped off at 303.16, walking back already

    // Keys during the return do not steer the bot; the reset forgets them.
    pressKey(Key::A);
    pressKey(Key::W);
    int guard = 0;
    while (damageCountdown > 0 && guard++ < 200) {
        const double x = player.x;
        const double y = player.y;
        tick();
        EXPECT_LE(x - player.x, 6.0 + 1e-9);
        EXPECT_GE(x - player.x, 0.0);
        EXPECT_LE(y - player.y, 6.0 + 1e-9);
        EXPECT_GE(y - player.y, 0.0);
        if (player.y != y) {
            EXPECT_EQ(std::lround(player.x), 210) << "rose outside the start column";
        }
    }
    ASSERT_EQ(damageCountdown, 0);
    EXPECT_TRUE(player.resetPending);
    EXPECT_NEAR(player.x, 210, 0.5);
    EXPECT_NEAR(player.y, startY, 0.5);
    EXPECT_TRUE(bodyAlphaIs(120));

    tick();
    EXPECT_FALSE(player.resetPending);
    EXPECT_DOUBLE_EQ(player.x, 210);
    EXPECT_DOUBLE_EQ(player.y, startY);
    EXPECT_TRUE(bodyAlphaIs(255));
    EXPECT_TRUE(player.onGround);
    EXPECT_TRUE(player.facingRight);
    EXPECT_DOUBLE_EQ(player.speed, 5.0);
    EXPECT_FALSE(moveLeftHeld || moveRightHeld || jumpHeld || fallFastHeld || actionRequested);
    EXPECT_EQ(damageCountdown, 0);
    EXPECT_FALSE(scrollReturned); // the level restarted in this tick too
}

TEST(WalkBack, PausesWithThePauseAndWaitsAtTheStartForTheView) {
    // Running left scrolls the level, so the bot drops into the pit in its start column
    // while the view is far from where it started.
    playOn({{19, 40, "S"}, {20, 34, std::string(46, '#')}});
    const double startY = 540;
    pressKey(Key::A);
    for (int guard = 0; player.y == startY && guard < 100; ++guard) {
        tick();
    }
    releaseKey(Key::A);
    for (int guard = 0; damageCountdown == 0 && guard < 40; ++guard) {
        tick();
    }
    ASSERT_EQ(damageCountdown, 2);
    ASSERT_DOUBLE_EQ(player.x, 210);

    double y = player.y;
    tick();
    EXPECT_DOUBLE_EQ(y - player.y, 6.0);

    pressKey(Key::Escape);
    ASSERT_TRUE(paused);
    y = player.y;
    const int scroll = scrollX;
    ticks(15); // more than the 500 ms the Escape guard asks for
    EXPECT_DOUBLE_EQ(player.y, y);
    EXPECT_EQ(scrollX, scroll);
    pressKey(Key::Escape);
    ASSERT_FALSE(paused);
    tick();
    EXPECT_DOUBLE_EQ(y - player.y, 6.0);

    for (int guard = 0; !player.resetPending && guard < 100; ++guard) {
        tick();
    }
    ASSERT_TRUE(player.resetPending);
    EXPECT_EQ(damageCountdown, 1); // the view is still on its way back
    EXPECT_NE(scrollX, startScrollX);
    ticks(3);
    EXPECT_EQ(damageCountdown, 1);
    EXPECT_TRUE(player.resetPending);
    EXPECT_NEAR(player.y, startY, 0.5);

    for (int guard = 0; damageCountdown > 0 && guard < 100; ++guard) {
        tick();
    }
    ASSERT_EQ(scrollX, startScrollX);
    EXPECT_FALSE(player.resetPending); // reset at the end of the tick the view got back
    EXPECT_DOUBLE_EQ(player.y, startY);
    EXPECT_TRUE(bodyAlphaIs(255));
}

TEST(Damage, LandingWithTheHeadInAFallingBlockOverAnEmptyColumnEndsBelowTheWindow) {
    playOn({{5, 7, "B"}, {10, 7, "S"}});
    // The bot sinks slowly while a block falling faster sinks into its head; nothing lies
    // below either of them.
    player.onGround = false;
    player.y = 300;
    player.verticalSpeed = -1.0;
    player.verticalAccel = -0.5;
    player.verticalAccelStep = -1.0;
    blocks[0].x = 210;
    blocks[0].y = 257;
    blocks[0].velocityY = -15.0;

    const HangGuard guard(60);
    tick();
    EXPECT_EQ(damageCountdown, 2);
    EXPECT_GT(player.y, 660 - 6);
    EXPECT_TRUE(player.onGround);
}

} // namespace

// --- the tick that restarts the level ---

// Which half of the return after damage finishes last.
enum LastHalf { ViewLast, BotLast };

// A floor with the start in column 7 and a spike-ball track along the bot's upper row.
// The bot is damaged, a step before the end of its return, with the given half last.
void returnOneStepShort(LastHalf last) {
    playOn({{9, 0, "RRRRRRRRRRRRRRRRRRR"}, {10, 7, "S"}, {11, 0, std::string(40, '#')}});
    damageCountdown = 1;
    scrollReturnSpeed = 6;
    setBodyAlpha(120);
    if (last == ViewLast) {
        scrollX = startScrollX - 6; // one step away; the bot is home and waits
        player.resetPending = true;
    } else {
        scrollReturned = true; // the view is home; the bot is a step away
        player.x = playerStartX + 3;
    }
}

// The ball on the track stands on the bot's start, in screen terms, at the next tick.
void ballOnTheStart() {
    ASSERT_EQ(spikeBalls.size(), 1u);
    spikeBalls[0].x = playerStartX - scrollX;
}

class RestartTick : public ::testing::TestWithParam<LastHalf> {};

TEST_P(RestartTick, ABallOnTheStartStartsNoPartOfADamage) {
    returnOneStepShort(GetParam());
    // Two ticks: the last half ends, then the level restarts; the ball keeps touching.
    for (int i = 0; i < 2; ++i) {
        ballOnTheStart();
        tick();
    }
    EXPECT_EQ(damageCountdown, 0);
    EXPECT_FALSE(scrollReturned);
    EXPECT_FALSE(player.resetPending);
    EXPECT_TRUE(bodyAlphaIs(255)) << "play resumed with the damaged look";
    // The restart took the ball home, and play goes on undamaged.
    ticks(3);
    EXPECT_EQ(damageCountdown, 0);
    EXPECT_TRUE(bodyAlphaIs(255));
}

TEST_P(RestartTick, LeavingTheWindowThenStartsNoDamageThatNothingCountsDown) {
    const LastHalf last = GetParam();
    returnOneStepShort(last);
    // The tick in which the bot steps although its reset is due: whatever takes it out
    // of the window then (here a fall from the window's bottom edge) is no new damage.
    if (last == BotLast) {
        tick(); // the bot's half ends; the restart follows in the next tick
    }
    ASSERT_TRUE(player.resetPending);
    player.onGround = false;
    player.verticalSpeed = -24;
    player.y = 650;
    tick();
    ticks(3);
    EXPECT_EQ(damageCountdown, 0) << "\"Bot Damaged!\" would stay for good";
    EXPECT_DOUBLE_EQ(player.x, playerStartX);
    EXPECT_DOUBLE_EQ(player.y, playerStartY);
    EXPECT_TRUE(bodyAlphaIs(255));
}

INSTANTIATE_TEST_SUITE_P(Halves, RestartTick, ::testing::Values(ViewLast, BotLast),
                         [](const ::testing::TestParamInfo<LastHalf>& info) {
                             return std::string(info.param == ViewLast ? "ViewLast" : "BotLast");
                         });
