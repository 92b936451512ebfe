// The world's share of a play tick and the restart: the scrolling background, the view's way back
// after damage, when the restart comes and what it restores, the win test, and the pixels of the
// goal squares and the damage panel as they land in the window.
#include "common/state.h"
#include "game/tick.h"
#include "player/player.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "ui/draw.h"
#include "ui/play_draw.h"
#include "world/ball_tracks.h"
#include "world/level.h"
#include "world/play.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The world's share of a play tick, as the game's tick runs it, and the world's picture.
void playFrame() {
    tickWorld();
    drawWorld(frameRecord);
}

void parkBot() {
    player.x = -5000;
    player.y = -5000;
}

// Goal at level (450, 300), a block resting on a wall, a three-tile track, and a start
// in column 20 that scrolls the level by -390 (the goal shows at screen (60, 300)).
void loadPlayground() {
    resetHarness();
    loadLevelFromRows({"", "", "", "", "", "", "", ".....B", ".....#", "..RRR", "...............G",
                       "", std::string(20, '.') + "S"});
    ASSERT_EQ(startScrollX, -390);
    resetLevel();
    parkBot();
}

// --- the background ---

struct BackgroundCase {
    int scroll;
    int drawnAt; // x of the first copy; the second lies 1200 to its right
};

void PrintTo(const BackgroundCase& c, std::ostream* out) {
    *out << "scrollX " << c.scroll << ", drawn at " << c.drawnAt;
}

class PlayBackground : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(PlayBackground, CopiesFollowTheScrollRemainderAndCoverTheWindow) {
    const BackgroundCase& c = GetParam();
    resetHarness();
    loadLevelFromRows({""});
    const sf::Image picture = textures.at("background")->copyToImage();
    int varies = 0;
    for (unsigned x = 0; x < 1200; ++x) {
        varies += picture.getPixel(x, 500) != picture.getPixel((x + 90) % 1200, 500);
    }
    ASSERT_GT(varies, 100) << "the picture must show where it was drawn";

    drawColor = sf::Color::Magenta;
    fillRect(0, 0, 1200, 660);
    scrollX = c.scroll;
    playFrame();
    const sf::Image shot = captureWindow();

    for (unsigned y : {100u, 350u, 500u, 640u}) {
        int wrong = 0;
        for (int x = 0; x < 1200; ++x) {
            // Left of a copy drawn right of the window's edge, the picture's tail shows:
            // the old frame (magenta) must never show through.
            const int source = ((x - c.drawnAt) % 1200 + 1200) % 1200;
            const sf::Color expected = picture.getPixel(unsigned(source), y);
            wrong += !near(shot.getPixel(unsigned(x), y), expected);
        }
        EXPECT_EQ(wrong, 0) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlayBackground,
                         ::testing::Values(BackgroundCase{-1290, -90}, BackgroundCase{0, 0},
                                           BackgroundCase{-2400, 0}, BackgroundCase{-1201, -1},
                                           BackgroundCase{120, 120}, BackgroundCase{210, 210}));

// --- the view's way back after damage ---

struct ReturnCase {
    int offset; // scrollX - startScrollX when the damage began
    int speed;
    int ticks;
};

void PrintTo(const ReturnCase& c, std::ostream* out) {
    *out << "offset " << c.offset << ", speed " << c.speed;
}

class PlayViewReturn : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(PlayViewReturn, StepsBackThenTakesOneOffTheCountdown) {
    const ReturnCase& c = GetParam();
    loadPlayground();
    scrollX = startScrollX + c.offset;
    damageCountdown = 2;
    scrollReturnSpeed = c.speed;
    int frames = 0;
    while (!scrollReturned && frames < 1000) {
        const int before = scrollX;
        playFrame();
        ++frames;
        EXPECT_EQ(std::abs(scrollX - before), std::min(c.speed, std::abs(before - startScrollX)));
        EXPECT_EQ(damageCountdown, scrollReturned ? 1 : 2);
    }
    EXPECT_EQ(frames, c.ticks);
    EXPECT_EQ(scrollX, startScrollX);

    // Only the bot's half is left: the view stays and the countdown waits for it.
    for (int i = 0; i < 3; ++i) {
        playFrame();
    }
    EXPECT_EQ(damageCountdown, 1);
    EXPECT_TRUE(scrollReturned);
    EXPECT_EQ(scrollX, startScrollX);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayViewReturn,
                         ::testing::Values(ReturnCase{-100, 6, 17}, ReturnCase{100, 6, 17},
                                           ReturnCase{0, 6, 1}, ReturnCase{-6, 6, 1},
                                           ReturnCase{7, 6, 2}, ReturnCase{-2000, 10, 200}));

TEST(PlayViewReturnPaused, ViewStaysWhilePaused) {
    loadPlayground();
    scrollX = startScrollX - 50;
    damageCountdown = 2;
    scrollReturnSpeed = 6;
    paused = true;
    for (int i = 0; i < 4; ++i) {
        playFrame();
    }
    EXPECT_EQ(scrollX, startScrollX - 50);
    EXPECT_EQ(damageCountdown, 2);
    EXPECT_TRUE(paused);
}

TEST(PlayViewReturnPaused, BallTouchWithTheViewAtTheStartFinishesTheViewsHalfAtOnce) {
    loadPlayground();
    const SpikeBall& ball = spikeBalls[0];
    player.x = scrollX + ball.x + 10;
    player.y = ball.y - 20;
    playFrame();
    EXPECT_TRUE(scrollReturned);
    EXPECT_EQ(damageCountdown, 1);
}

// --- the restart ---

void scrambleWorld() {
    for (Block& b : blocks) {
        b.x += 60;
        b.y -= 45;
        b.carried = true;
        b.velocityY = -15;
        b.fallAcceleration = 17;
    }
    for (SpikeBall& ball : spikeBalls) {
        ball.x = ball.minX + 35;
        ball.velocityX = -2.5;
    }
}

void expectRestarted() {
    EXPECT_EQ(scrollX, startScrollX);
    EXPECT_EQ(damageCountdown, 0);
    EXPECT_FALSE(levelWon);
    EXPECT_FALSE(scrollReturned);
    EXPECT_FALSE(paused);
    EXPECT_EQ(scrollReturnSpeed, 6);
    for (const Block& b : blocks) {
        EXPECT_EQ(b.x, b.homeX);
        EXPECT_EQ(b.y, b.homeY);
        EXPECT_FALSE(b.carried);
        EXPECT_EQ(b.velocityY, 1.0);
        EXPECT_EQ(b.fallAcceleration, 5.0);
        EXPECT_EQ(b.fallAccelerationStep, 3.0);
    }
    for (const SpikeBall& ball : spikeBalls) {
        EXPECT_EQ(ball.x, ball.minX);
        EXPECT_EQ(ball.velocityX, 2.5);
    }
}

TEST(PlayRestart, ResetLevelPutsEverythingBack) {
    resetHarness();
    loadLevelFromRows({"", "..B..RR.RRR", "..#", "", "B#", "", "", "", "", "", "..........S"});
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_EQ(spikeBalls.size(), 2u);
    scrambleWorld();
    scrollX = startScrollX - 777;
    damageCountdown = 2;
    levelWon = true;
    scrollReturned = true;
    paused = true;
    scrollReturnSpeed = 10;

    resetLevel();
    expectRestarted();
}

TEST(PlayRestart, ComesInTheFrameAfterTheBotsHalfFinishesEvenWhilePaused) {
    loadPlayground();
    damageCountdown = 2;
    scrollX = startScrollX - 12;
    scrollReturnSpeed = 6;
    scrambleWorld();
    for (int i = 0; i < 5; ++i) {
        playFrame();
    }
    ASSERT_TRUE(scrollReturned);
    EXPECT_EQ(damageCountdown, 1);
    EXPECT_TRUE(blocks[0].carried) << "no restart while the bot is still walking back";

    damageCountdown = 0; // the bot got back
    paused = true;
    playFrame();
    expectRestarted();
}

TEST(PlayRestart, ComesInTheFrameAfterTheViewsHalfFinishes) {
    loadPlayground();
    damageCountdown = 1; // the bot is already back
    scrollX = startScrollX + 6;
    scrollReturnSpeed = 6;
    scrambleWorld();
    playFrame();
    EXPECT_EQ(damageCountdown, 0);
    EXPECT_TRUE(scrollReturned);
    EXPECT_TRUE(blocks[0].carried) << "the restart waits for the next frame";

    playFrame();
    expectRestarted();
}

TEST(PlayRestart, BallStillOnTheBotInTheRestartTickDoesNotHoldTheRestartUp) {
    resetHarness();
    // The track crosses the start: the ball reaches the bot with the view still at the start,
    // so both halves of the return finish in the touch tick, and in the next tick, before the
    // restart, the ball still touches the bot.
    loadLevelFromRows({"", "", "", "", "........RRRRR.", "..........S", "##############"});
    startPlay();
    int t = 0;
    while (!scrollReturned && t < 40) {
        tick();
        ++t;
    }
    ASSERT_TRUE(scrollReturned) << "the ball never reached the bot";
    ASSERT_TRUE(player.resetPending) << "the bot was expected back in the touch tick";

    t = 0;
    while ((damageCountdown != 0 || scrollReturned || player.resetPending) && t < 20) {
        tick();
        ++t;
    }
    EXPECT_LT(t, 20) << "stuck: countdown " << damageCountdown << ", view returned "
                     << scrollReturned << ", bot waiting " << player.resetPending;
    EXPECT_LT(spikeBalls[0].x, spikeBalls[0].minX + 10) << "the level restarted";
}

// --- the goal ---

struct GoalCase {
    const char* name;
    int countdown;
    double botX, botY;
    bool ballOnGoal; // a spike ball touches the bot in the same frame
    bool wins;
};

void PrintTo(const GoalCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayGoal : public ::testing::TestWithParam<GoalCase> {};

TEST_P(PlayGoal, TouchWinsOnlyWhileUndamaged) {
    const GoalCase& c = GetParam();
    loadPlayground();
    scrollX = startScrollX - 30; // the goal shows at screen x 30 .. 59, y 300 .. 329
    damageCountdown = c.countdown;
    scrollReturnSpeed = 6;
    if (c.ballOnGoal) {
        // A one-tile track just above the goal tile: the ball only turns there.
        SpikeBall& ball = spikeBalls[0];
        ball.x = ball.minX = ball.maxX = 450;
        indexSpikeBalls();
    }
    player.x = c.botX;
    player.y = c.botY;
    playFrame();
    EXPECT_EQ(levelWon, c.wins);

    parkBot();
    playFrame();
    EXPECT_EQ(levelWon, c.wins) << "only a restart takes a win back";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayGoal,
    ::testing::Values(GoalCase{"CornerTouch", 0, 59, 241, false, true},
                      GoalCase{"OnePixelRightOfIt", 0, 60, 241, false, false},
                      GoalCase{"OnePixelBelowIt", 0, 30, 330, false, false},
                      GoalCase{"DamagedTwo", 2, 30, 280, false, false},
                      GoalCase{"DamagedOne", 1, 30, 280, false, false},
                      GoalCase{"DamagedByABallInTheSameFrame", 0, 30, 241, true, false}),
    [](const ::testing::TestParamInfo<GoalCase>& info) { return std::string(info.param.name); });

// --- pixels in the window ---

// What a translucent fill over `under` gives with the usual source-over blend.
sf::Color over(sf::Color fill, sf::Color under) {
    auto mix = [&](int f, int u) { return sf::Uint8((f * fill.a + u * (255 - fill.a)) / 255); };
    return sf::Color(mix(fill.r, under.r), mix(fill.g, under.g), mix(fill.b, under.b));
}

TEST(PlayPixels, GoalSquareIsTranslucentGreenOverWhatLiesUnder) {
    loadPlayground();
    blocks[0].x = 450; // right under the goal square: goals are drawn over blocks
    blocks[0].y = 300;
    const std::vector<GoalTile> goals = goalTiles;
    goalTiles.clear();
    paused = true; // both frames alike
    playFrame();
    const sf::Image without = captureWindow();
    goalTiles = goals;
    playFrame();
    const sf::Image with = captureWindow();

    const sf::Color green(0, 255, 0, 170);
    int wrong = 0;
    for (unsigned y = 295; y < 335; ++y) {
        for (unsigned x = 55; x < 95; ++x) {
            const bool inside = x >= 60 && x < 90 && y >= 300 && y < 330;
            const sf::Color expected =
                inside ? over(green, without.getPixel(x, y)) : without.getPixel(x, y);
            if (!near(with.getPixel(x, y), expected)) {
                ++wrong;
                ADD_FAILURE() << "(" << x << ", " << y << ") " << describe(with.getPixel(x, y))
                              << " expected " << describe(expected);
            }
            if (wrong > 5) {
                return;
            }
        }
    }
}

TEST(PlayPixels, DamagePanelFillAndOutlineBars) {
    loadPlayground();
    scrollX = startScrollX - 40;
    paused = true; // the view stays put, the panel is still drawn
    playFrame();
    const sf::Image plain = captureWindow();
    damageCountdown = 2;
    playFrame();
    const sf::Image shot = captureWindow();
    EXPECT_EQ(scrollX, startScrollX - 40);
    EXPECT_EQ(damageCountdown, 2);

    const sf::Color black(0, 0, 0);
    const sf::Color fill(100, 100, 100, 220);
    struct Probe {
        unsigned x, y;
        enum { Bar, Fill, Plain } kind;
    };
    // Just inside and just outside each bar: the top and bottom bars 223 x 3 at (490, 49) and
    // (490, 100), the left and right bars 3 x 52 at (490, 50) and (710, 50); then the fill's
    // visible corners, clear of the message.
    const std::vector<Probe> probes = {
        {490, 49, Probe::Bar},    {712, 49, Probe::Bar},    {600, 51, Probe::Bar},
        {600, 48, Probe::Plain},  {489, 49, Probe::Plain},  {713, 49, Probe::Plain},
        {490, 102, Probe::Bar},   {712, 100, Probe::Bar},   {600, 100, Probe::Bar},
        {600, 103, Probe::Plain}, {489, 101, Probe::Plain}, {713, 102, Probe::Plain},
        {490, 75, Probe::Bar},    {492, 75, Probe::Bar},    {489, 75, Probe::Plain},
        {493, 75, Probe::Fill},   {710, 75, Probe::Bar},    {712, 75, Probe::Bar},
        {713, 75, Probe::Plain},  {709, 75, Probe::Fill},   {493, 52, Probe::Fill},
        {709, 52, Probe::Fill},   {493, 99, Probe::Fill},   {709, 99, Probe::Fill}};
    for (const Probe& p : probes) {
        const sf::Color under = plain.getPixel(p.x, p.y);
        ASSERT_FALSE(near(under, black, 40)) << "the background must tell a bar apart";
        const sf::Color expected = p.kind == Probe::Bar    ? black
                                   : p.kind == Probe::Fill ? over(fill, under)
                                                           : under;
        EXPECT_TRUE(near(shot.getPixel(p.x, p.y), expected))
            << "(" << p.x << ", " << p.y << ") " << describe(shot.getPixel(p.x, p.y))
            << " expected " << describe(expected);
    }
}

} // namespace
