// The title screen's scripted demo: the length of each step, the pauses at the turning
// points, and the calls in which two steps draw together, both as the list handed to the
// drawer and as pixels in the real window.
#include "app/loop/served_actions.h"
#include "common/state.h"
#include "game/title_demo.h"
#include "player/player.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "ui/demo.h"
#include "ui/draw.h"
#include "ui/screens.h"

#include <SFML/Graphics/Text.hpp>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

const sf::Color groundColor(10, 60, 110);

// One tick's step of the script, and its picture.
void runDemo() {
    stepTitleDemo();
    drawTitleDemo(frameRecord);
}

class Demo : public ::testing::Test {
  protected:
    void SetUp() override {
        resetHarness();
        static const bool fontLoaded = uiFont.loadFromFile("assets/arial.ttf");
        ASSERT_TRUE(fontLoaded);
        loadLevelFromRows({"S", "#"}); // registers every sprite the scene draws
    }

    // One title-screen tick's worth of demo, with the clock one tick further on.
    void call() {
        fakeNowMs += 34;
        runDemo();
    }

    const sf::Image& art(const std::string& key) {
        auto found = images.find(key);
        if (found == images.end()) {
            found = images.emplace(key, sf::Image()).first;
            EXPECT_TRUE(found->second.loadFromFile("assets/" + key + ".png")) << key;
        }
        return found->second;
    }

    std::map<std::string, sf::Image> images;
};

struct StepCase {
    int state;
    int startX;
    int direction;
    int moves; // 5-pixel moves from startX until the step ends or starts its pause
};

class DemoStep : public Demo, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DemoStep, WalksFivePixelsPerCallToItsTurningPoint) {
    const StepCase& c = GetParam();
    demoState = c.state;
    demoX = c.startX;
    for (int i = 1; i <= c.moves; ++i) {
        const bool last = i == c.moves;
        call();
        if (last && c.state == 4) {
            // The step that reaches the spike ball hands over at once, and step 5's
            // first move follows in the same call.
            EXPECT_EQ(demoState, 5);
            EXPECT_EQ(demoX, 1105);
            return;
        }
        if (last && c.state == 5) {
            EXPECT_EQ(demoState, 0);
            EXPECT_EQ(demoX, -60);
            return;
        }
        ASSERT_EQ(demoState, c.state) << "after move " << i;
        ASSERT_EQ(demoX, c.startX + 5 * c.direction * i) << "after move " << i;
    }
    // Steps 0 to 3 wait at their turning point; the call that arrives starts no pause.
    EXPECT_FALSE(demoWaiting);
    call();
    call();
    EXPECT_EQ(demoState, c.state);
    EXPECT_EQ(demoX, c.startX + 5 * c.direction * c.moves);
    EXPECT_TRUE(demoWaiting);
}

INSTANTIATE_TEST_SUITE_P(Steps, DemoStep,
                         ::testing::Values(StepCase{0, -60, +1, 222}, StepCase{1, 1050, -1, 192},
                                           StepCase{2, 90, +1, 198}, StepCase{3, 1080, -1, 192},
                                           StepCase{4, 120, +1, 198}, StepCase{5, 1110, -1, 234}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return "Step" + std::to_string(info.param.state);
                         });

TEST_F(Demo, PauseEndsOnlyWhenMoreThan500MsHavePassed) {
    demoState = 2;
    demoX = 1080;
    fakeNowMs = 7000;
    runDemo(); // starts the pause
    EXPECT_TRUE(demoWaiting);
    EXPECT_EQ(demoWaitStart, 7000);

    fakeNowMs = 7500;
    runDemo();
    EXPECT_EQ(demoState, 2);
    EXPECT_EQ(demoX, 1080);
    EXPECT_TRUE(demoWaiting);

    fakeNowMs = 7501;
    runDemo();
    EXPECT_EQ(demoState, 3);
    EXPECT_EQ(demoX, 1075); // step 3 moved in the same call
    EXPECT_FALSE(demoWaiting);
}

TEST_F(Demo, LoopsThroughEveryStepAndIsTranslucentOnlyOnTheWayBack) {
    std::vector<int> visited{demoState};
    std::vector<float> translucentAt; // x of every body drawn half-transparent
    int otherAlphas = 0;
    recordDrawing();
    for (int i = 0; i < 3000 && !(visited.size() > 1 && demoState == 0); ++i) {
        drawnItems.clear();
        call();
        if (demoState != visited.back()) {
            visited.push_back(demoState);
        }
        for (const DrawItem& item : drawnItems) {
            if (item.key.rfind("player", 0) != 0) {
                continue;
            }
            if (item.color.a == 120) {
                translucentAt.push_back(item.x);
            } else if (item.color.a != 255) {
                ++otherAlphas;
            }
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(demoX, -60);
    EXPECT_EQ(otherAlphas, 0);

    // Step 5 walks back from the ball, 5 pixels a call, all the way to -60.
    std::vector<float> wayBack;
    for (int x = 1105; x >= -60; x -= 5) {
        wayBack.push_back(static_cast<float>(x));
    }
    EXPECT_EQ(translucentAt, wayBack);

    // The next loop begins opaque.
    drawnItems.clear();
    call();
    const std::vector<DrawItem> body = drawnPictures("player right");
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].x, -55);
    EXPECT_EQ(body[0].color.a, 255);
}

// A sprite as the scene draws it: the picture of a key at a window position, with the
// alpha the registry's tint gives it.
struct Layer {
    std::string key;
    int x, y;
    int alpha = 255;
};

// A call in which two steps draw together: where the script stands before it, what it draws
// after the walls (its sprites, and the damage line's text if any), and where it stands after.
struct TwoStepCall {
    int state, x;
    bool waiting;
    std::int32_t waitStart, now;
    std::vector<Layer> first, second;
    std::string text;
    int stateAfter, xAfter;
};

// Step 0's pause ends, and step 1 takes its first move in the same call.
const TwoStepCall pauseEnds{0,
                            1050,
                            true,
                            1000,
                            1501,
                            {{"player right", 1050, 570},
                             {"move right beam", 1050, 570},
                             {"block", 1080, 600},
                             {"block", 1110, 600},
                             {"enemy", 1140, 600}},
                            {{"player left block", 1045, 570},
                             {"move left beam", 1045, 570},
                             {"block", 1110, 600},
                             {"enemy", 1140, 600}},
                            "",
                            1,
                            1045};

// Step 4 arrives at the ball opaque; step 5 takes its first step back, damaged, no beam.
const TwoStepCall ballReached{4,
                              1105,
                              false,
                              0,
                              0,
                              {{"player right", 1110, 570},
                               {"move right beam", 1110, 570},
                               {"block", 60, 600},
                               {"block", 90, 600},
                               {"enemy", 1140, 600}},
                              {{"player right", 1105, 570, 120},
                               {"block", 60, 600},
                               {"block", 90, 600},
                               {"enemy", 1140, 600}},
                              "\"Bot Damaged!\" (1115, 575) size 30 align 1 (255, 0, 0, 100)",
                              5,
                              1105};

// Puts the script where the call starts.
void setUpCall(const TwoStepCall& call) {
    demoState = call.state;
    demoX = call.x;
    demoWaiting = call.waiting;
    demoWaitStart = call.waitStart;
    fakeNowMs = call.now;
}

std::vector<Layer> bothSteps(const TwoStepCall& call) {
    std::vector<Layer> both = call.first;
    both.insert(both.end(), call.second.begin(), call.second.end());
    return both;
}

const std::string opaque = " (255, 255, 255, 255)";

// One recorded call: checks the row of walls along the top and the bottom that opens it,
// and returns the descriptions of the rest of the scene.
std::vector<std::string> sceneAfterTheWalls() {
    std::vector<std::string> walls;
    for (int x = 0; x <= 1170; x += 30) {
        walls.push_back("wall (" + std::to_string(x) + ", 0)" + opaque);
        walls.push_back("wall (" + std::to_string(x) + ", 630)" + opaque);
    }
    const std::vector<std::string> drawn = describeDrawn();
    const std::size_t count = std::min(drawn.size(), walls.size());
    EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + count), walls);
    return std::vector<std::string>(drawn.begin() + count, drawn.end());
}

// The description a layer is recorded as.
std::string described(const Layer& layer) {
    return layer.key + " (" + std::to_string(layer.x) + ", " + std::to_string(layer.y) +
           ") (255, 255, 255, " + std::to_string(layer.alpha) + ")";
}

class TwoStepList : public Demo, public ::testing::WithParamInterface<TwoStepCall> {};

TEST_P(TwoStepList, ListsBothStepsInOrder) {
    const TwoStepCall& call = GetParam();
    setUpCall(call);
    recordDrawing();
    runDemo();
    std::vector<std::string> expected;
    for (const Layer& layer : bothSteps(call)) {
        expected.push_back(described(layer));
    }
    if (!call.text.empty()) {
        expected.push_back(call.text);
    }
    EXPECT_EQ(sceneAfterTheWalls(), expected);
    EXPECT_EQ(demoState, call.stateAfter);
    EXPECT_EQ(demoX, call.xAfter);
}

INSTANTIATE_TEST_SUITE_P(Calls, TwoStepList, ::testing::Values(pauseEnds, ballReached),
                         [](const ::testing::TestParamInfo<TwoStepCall>& info) {
                             return std::string(info.index == 0 ? "PauseEnds" : "BallReached");
                         });

class DemoFrame : public Demo {
  protected:
    // Paints the ground, runs one call and returns what landed in the window.
    sf::Image drawOneCall() {
        drawColor = groundColor;
        fillRect(0, 0, 1200.0f, 660.0f);
        runDemo();
        return captureWindow();
    }

    // The colour a stack of layers gives one pixel over the ground, bottom layer first.
    sf::Color composite(const std::vector<Layer>& layers, int px, int py) {
        double r = groundColor.r, g = groundColor.g, b = groundColor.b;
        for (const Layer& layer : layers) {
            const sf::Image& image = art(layer.key);
            const int ix = px - layer.x;
            const int iy = py - layer.y;
            if (ix < 0 || iy < 0 || ix >= static_cast<int>(image.getSize().x) ||
                iy >= static_cast<int>(image.getSize().y)) {
                continue;
            }
            const sf::Color c = image.getPixel(ix, iy);
            const double a = c.a / 255.0 * layer.alpha / 255.0;
            r = c.r * a + r * (1 - a);
            g = c.g * a + g * (1 - a);
            b = c.b * a + b * (1 - a);
        }
        return sf::Color(static_cast<sf::Uint8>(std::lround(r)),
                         static_cast<sf::Uint8>(std::lround(g)),
                         static_cast<sf::Uint8>(std::lround(b)));
    }

    // Pixels of the area, outside the skipped rows, where the shot differs from the layers.
    int misses(const sf::Image& shot, const std::vector<Layer>& layers, sf::IntRect area,
               int skipTop = 0, int skipBottom = 0) {
        int count = 0;
        for (int py = area.top; py < area.top + area.height; ++py) {
            if (py >= skipTop && py < skipBottom) {
                continue;
            }
            for (int px = area.left; px < area.left + area.width; ++px) {
                if (!near(shot.getPixel(px, py), composite(layers, px, py))) {
                    ++count;
                }
            }
        }
        return count;
    }
};

TEST_F(DemoFrame, CallEndingAPauseDrawsBothSteps) {
    setUpCall(pauseEnds);
    const sf::Image shot = drawOneCall();
    EXPECT_EQ(demoState, pauseEnds.stateAfter);
    EXPECT_EQ(demoX, pauseEnds.xAfter);

    const sf::IntRect area(1035, 570, 60, 60);
    EXPECT_EQ(misses(shot, bothSteps(pauseEnds), area), 0);
    // Either step alone would look different, so the match above shows both.
    EXPECT_GT(misses(shot, pauseEnds.first, area), 20);
    EXPECT_GT(misses(shot, pauseEnds.second, area), 20);
}

TEST_F(DemoFrame, CallReachingTheSpikeBallDrawsOpaqueThenTranslucent) {
    setUpCall(ballReached);
    const sf::Image shot = drawOneCall();
    EXPECT_EQ(demoState, ballReached.stateAfter);
    EXPECT_EQ(demoX, ballReached.xAfter);

    const std::vector<Layer> scene = bothSteps(ballReached);
    std::vector<Layer> bothOpaque = scene;
    bothOpaque[ballReached.first.size()].alpha = 255;

    // The rows that "Bot Damaged!" (drawn from y 575) covers are left out.
    sf::Text message("Bot Damaged!", uiFont, 30);
    const sf::FloatRect bounds = message.getLocalBounds();
    const int skipTop = 575 + static_cast<int>(std::floor(bounds.top)) - 1;
    const int skipBottom = 575 + static_cast<int>(std::ceil(bounds.top + bounds.height)) + 1;

    const sf::IntRect area(1095, 570, 45, 60);
    EXPECT_EQ(misses(shot, scene, area, skipTop, skipBottom), 0);
    EXPECT_GT(misses(shot, bothOpaque, area, skipTop, skipBottom), 20);
}

} // namespace

namespace {

// The damaged look is a tint on the pictures the demo shares with play: a return to the
// menu during a damage must not carry it into the scene.
TEST(DemoAfterPlay, BackToTheMenuWhileDamagedShowsTheDemoOpaque) {
    playOn({{10, 7, "S"}, {11, 0, std::string(40, '#')}});
    setBodyAlpha(120); // the look of a damaged bot
    // Pause, then "Back to Menu", as the main loop decides a click held there.
    paused = true;
    handleMouseClick(200, 80);
    serveGameActions();
    ASSERT_TRUE(onTitleScreen);

    recordDrawing();
    demoState = 1; // the step that carries a block, so both of the demo's bodies show
    demoX = 500;
    tick();
    demoState = 0;
    tick();
    for (const char* key : {"player left block", "player right"}) {
        const std::vector<DrawItem> drawn = drawnPictures(key);
        ASSERT_FALSE(drawn.empty()) << key;
        for (const DrawItem& item : drawn) {
            EXPECT_EQ(item.color.a, 255) << key << " at " << item.x;
        }
    }
}

} // namespace
