// How the bot is drawn: the beams and body that each state of play hands to the drawer,
// the jump beam through a real jump, and the half-transparent body of a damaged bot read
// back from the window.
#include "common/state.h"
#include "player/player.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "world/level.h"

#include <SFML/System/Vector2.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

const std::string floor40(40, '#');

// The bot's eleven pictures; everything else a play tick draws belongs to the world or a panel.
bool isBotPicture(const std::string& key) {
    static const std::set<std::string> keys = {
        "player left", "player right",   "player left block", "player right block",
        "jump beam 1", "jump beam 2",    "jump beam 3",       "jump beam 4",
        "jump beam 5", "move left beam", "move right beam",
    };
    return keys.count(key) > 0;
}

std::vector<DrawItem> botPictures() {
    std::vector<DrawItem> found;
    for (const DrawItem& item : drawnItems) {
        if (item.kind == DrawPicture && isBotPicture(item.key)) {
            found.push_back(item);
        }
    }
    return found;
}

void hold(std::initializer_list<Key> keys) {
    for (Key key : keys) {
        pressKey(key);
    }
}

void tap(Key key) {
    pressKey(key);
    releaseKey(key);
}

// The start on row 10 stands the bot at (210, 270) on the floor, facing right.
void standOnTheFloor() {
    playOn({{10, 7, "S"}, {11, 0, floor40}});
}

// A spike ball that never moves sits on the bot's upper half: it strikes in the first tick,
// while the bot stands at its start, so the walk back after the drawing moves nothing.
void standUnderASpikeBall() {
    playOn({{9, 7, "R"}, {10, 7, "S"}, {11, 0, floor40}});
}

// The block in front of the legs, picked up. The restart lifts every block by a pixel;
// after two ticks they rest again and can be taken.
void carryABlock() {
    playOn({{10, 7, "SB"}, {11, 0, floor40}});
    ticks(2);
    tap(Key::Space);
    tick();
    ASSERT_TRUE(player.carrying);
}

// Airborne and rising, with an acceleration the tick's movement leaves as it is.
std::function<void()> risingWith(double accel) {
    return [accel] {
        standOnTheFloor();
        tick();
        player.y = 200;
        player.onGround = false;
        player.verticalSpeed = 10;
        player.verticalAccel = accel;
        player.verticalAccelStep = 0;
    };
}

struct BotCase {
    const char* name;
    std::function<void()> setUp;   // everything up to the tick that is looked at
    std::vector<std::string> keys; // the bot's pictures in that tick, in drawing order
    int bodyAlpha;
    // Where the pictures stand when that tick moves the bot after drawing it; otherwise
    // they stand where the tick leaves the bot.
    std::optional<sf::Vector2f> drawnAt = std::nullopt;
};

void PrintTo(const BotCase& c, std::ostream* out) {
    *out << c.name;
}

class BotPictures : public ::testing::TestWithParam<BotCase> {};

TEST_P(BotPictures, BeamsThenTheBodyAllAtTheBotsCorner) {
    const BotCase& c = GetParam();
    c.setUp();
    recordDrawing();
    tick();

    const std::vector<DrawItem> drawn = botPictures();
    std::vector<std::string> keys;
    for (const DrawItem& item : drawn) {
        keys.push_back(item.key);
    }
    EXPECT_EQ(keys, c.keys);

    const sf::Vector2f at = c.drawnAt.value_or(
        sf::Vector2f(static_cast<float>(player.x), static_cast<float>(player.y)));
    for (const DrawItem& item : drawn) {
        EXPECT_EQ(item.x, at.x) << item.key;
        EXPECT_EQ(item.y, at.y) << item.key;
    }
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().color.a, c.bodyAlpha) << drawn.back().key;
}

const std::vector<BotCase> botCases = {
    // On the ground.
    {"StandingStill", standOnTheFloor, {"player right"}, 255},
    {"StandingFacingLeft",
     [] {
         standOnTheFloor();
         hold({Key::A});
         tick();
         releaseKey(Key::A);
     },
     {"player left"},
     255},
    {"RightHeld",
     [] {
         standOnTheFloor();
         hold({Key::D});
     },
     {"move right beam", "player right"},
     255},
    {"LeftHeld",
     [] {
         standOnTheFloor();
         hold({Key::A});
     },
     {"move left beam", "player left"},
     255},
    {"BothHeldFacingRight",
     [] {
         standOnTheFloor();
         hold({Key::D, Key::A});
     },
     {"move right beam", "move left beam", "player right"},
     255},
    {"BothHeldFacingLeft",
     [] {
         standOnTheFloor();
         hold({Key::A});
         tick();
         hold({Key::D});
     },
     {"move right beam", "move left beam", "player left"},
     255},
    {"GroundedWithUpwardSpeedLeftOver",
     [] {
         standOnTheFloor();
         tick();
         player.verticalSpeed = 5;
     },
     {"player right"},
     255},

    // Carrying.
    {"Carrying", carryABlock, {"player right block"}, 255},
    {"CarryingLeftHeld",
     [] {
         carryABlock();
         hold({Key::A});
     },
     {"move left beam", "player left block"},
     255},
    {"CarryingJumpStartsRightHeld",
     [] {
         carryABlock();
         tap(Key::W);
         hold({Key::D});
     },
     {"jump beam 1", "move right beam", "player right block"},
     255},

    // In the air, through a real jump: ticks 1 to 3 show beam 1, 4 and 5 beam 2, 6 to 8
    // beam 3, and from tick 13 on the bot falls.
    {"JumpStarts",
     [] {
         standOnTheFloor();
         tap(Key::W);
     },
     {"jump beam 1", "player right"},
     255},
    {"RisingBothHeld",
     [] {
         standOnTheFloor();
         tap(Key::W);
         hold({Key::D, Key::A});
         ticks(3);
     },
     {"jump beam 2", "move right beam", "move left beam", "player right"},
     255},
    {"RisingLeftHeld",
     [] {
         standOnTheFloor();
         tap(Key::W);
         hold({Key::A});
         ticks(5);
     },
     {"jump beam 3", "move left beam", "player left"},
     255},
    {"FallingRightHeld",
     [] {
         standOnTheFloor();
         tap(Key::W);
         hold({Key::D});
         ticks(12);
     },
     {"move right beam", "player right"},
     255},
    {"AirborneWithNoVerticalSpeed",
     [] {
         standOnTheFloor();
         tick();
         player.y = 200;
         player.onGround = false;
         player.verticalSpeed = 0;
         player.verticalAccel = 0;
         player.verticalAccelStep = 0;
     },
     {"player right"},
     255},

    // Rising: each threshold of the acceleration belongs to the weaker beam.
    {"RisingAccel1_51", risingWith(1.51), {"jump beam 1", "player right"}, 255},
    {"RisingAccel1_5", risingWith(1.5), {"jump beam 2", "player right"}, 255},
    {"RisingAccel0_01", risingWith(0.01), {"jump beam 2", "player right"}, 255},
    {"RisingAccel0", risingWith(0.0), {"jump beam 3", "player right"}, 255},
    {"RisingAccelMinus1_69", risingWith(-1.69), {"jump beam 3", "player right"}, 255},
    {"RisingAccelMinus1_7", risingWith(-1.7), {"jump beam 4", "player right"}, 255},
    {"RisingAccelMinus3_49", risingWith(-3.49), {"jump beam 4", "player right"}, 255},
    {"RisingAccelMinus3_5", risingWith(-3.5), {"jump beam 5", "player right"}, 255},
    {"RisingAccelMinus4", risingWith(-4.0), {"jump beam 5", "player right"}, 255},

    // Damaged: the body alone, half-transparent, whatever keys are held.
    {"DamagedRightHeld",
     [] {
         standUnderASpikeBall();
         hold({Key::D});
     },
     {"player right"},
     120},
    {"DamagedCarryingFacingLeftBothHeld",
     [] {
         standUnderASpikeBall();
         player.facingRight = false;
         player.carrying = true;
         hold({Key::A, Key::D});
     },
     {"player left block"},
     120},
    // Leaving the window damages the bot within its own move, and that tick's drawing
    // already shows it; the walk back begins after the drawing, 6 pixels a tick.
    {"LeavesTheWindowLeftHeld",
     [] {
         standOnTheFloor();
         tick();
         player.x = -12;
         hold({Key::A});
     },
     {"player left"},
     120,
     sf::Vector2f(-17, 270)},

    // Paused: nothing moves, but the beams of the state the pause froze still show.
    {"PausedRightHeld",
     [] {
         standOnTheFloor();
         hold({Key::D});
         tick();
         paused = true;
     },
     {"move right beam", "player right"},
     255},
    {"PausedRisingBothHeld",
     [] {
         standOnTheFloor();
         tap(Key::W);
         hold({Key::D, Key::A});
         ticks(9);
         paused = true;
     },
     {"jump beam 4", "move right beam", "move left beam", "player right"},
     255},
    {"PausedCarryingFacingLeft",
     [] {
         carryABlock();
         hold({Key::A});
         tick();
         releaseKey(Key::A);
         paused = true;
     },
     {"player left block"},
     255},
    {"PausedAndDamagedRightHeld",
     [] {
         standUnderASpikeBall();
         hold({Key::D});
         paused = true; // a touch counts while paused
     },
     {"player right"},
     120},
};

INSTANTIATE_TEST_SUITE_P(States, BotPictures, ::testing::ValuesIn(botCases),
                         [](const ::testing::TestParamInfo<BotCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(JumpBeam, RunsThroughItsPicturesOverARealJump) {
    standOnTheFloor();
    tap(Key::W);
    std::vector<std::string> shown; // the jump beams of each tick, "" for none
    for (int i = 0; i < 22; ++i) {
        recordDrawing();
        tick();
        std::string beams;
        for (const std::string& key : drawnKeys()) {
            if (key.rfind("jump beam", 0) == 0) {
                beams += beams.empty() ? key : ", " + key;
            }
        }
        shown.push_back(beams);
    }
    const std::vector<std::string> expected = {
        "jump beam 1",
        "jump beam 1",
        "jump beam 1",
        "jump beam 2",
        "jump beam 2",
        "jump beam 3",
        "jump beam 3",
        "jump beam 3",
        "jump beam 4",
        "jump beam 4",
        "jump beam 5",
        "jump beam 5",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(player.onGround);
}

TEST(Body, ADamagedBotIsDrawnHalfTransparentOverTheWorld) {
    // A ball that never moves sits on the bot's upper half: it strikes in the first tick.
    playOn({{9, 7, "R"}, {10, 7, "S"}, {11, 0, std::string(40, '#')}});
    tick();
    ASSERT_TRUE(player.resetPending); // damaged, and already back where it stands
    ASSERT_EQ(scrollX, 0);

    // Compare within the lower half of the body, clear of the ball; behind it lies only the
    // unscrolled background. Pick the opaque body pixel that stands out most from it.
    const sf::Image body = textures.at("player right")->copyToImage();
    const sf::Image background = textures.at("background")->copyToImage();
    int bestX = -1, bestY = -1, bestContrast = 0;
    for (unsigned y = 30; y < std::min(60u, body.getSize().y); ++y) {
        for (unsigned x = 0; x < std::min(30u, body.getSize().x); ++x) {
            const sf::Color b = body.getPixel(x, y);
            const sf::Color g = background.getPixel(210 + x, 270 + y);
            const int contrast =
                std::max({std::abs(b.r - g.r), std::abs(b.g - g.g), std::abs(b.b - g.b)});
            if (b.a == 255 && g.a == 255 && contrast > bestContrast) {
                bestContrast = contrast;
                bestX = int(x);
                bestY = int(y);
            }
        }
    }
    ASSERT_GE(bestContrast, 60) << "no body pixel stands out from the background";

    const sf::Color b = body.getPixel(bestX, bestY);
    const sf::Color g = background.getPixel(210 + bestX, 270 + bestY);
    const double alpha = 120.0 / 255.0;
    auto blend = [alpha](sf::Uint8 over, sf::Uint8 under) {
        return sf::Uint8(std::lround(over * alpha + under * (1 - alpha)));
    };
    const sf::Color expected(blend(b.r, g.r), blend(b.g, g.g), blend(b.b, g.b));
    const sf::Color seen = captureWindow().getPixel(210 + bestX, 270 + bestY);
    EXPECT_TRUE(near(seen, expected, 3))
        << "seen " << describe(seen) << ", expected " << describe(expected) << " (body "
        << describe(b) << " over " << describe(g) << ")";
}

} // namespace
