// How the bot is drawn: the jump beam through a real jump, the body picture for each
// facing and load, and the half-transparent body of a damaged bot read back from the window.
#include "app/shell.h"
#include "common/state.h"
#include "player/drawing.h"
#include "player/player.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "world/level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

std::string beam(int number) {
    return "jump beam " + std::to_string(number);
}

TEST(JumpBeam, RunsThroughItsPicturesOverAJump) {
    playOn({{10, 7, "S"}, {11, 0, std::string(20, '#')}});
    pressKey(Key::W);
    releaseKey(Key::W);
    std::vector<std::string> shown;
    for (int i = 0; i < 22; ++i) {
        tick();
        // The beam is drawn from the state this tick's movement left.
        if (!player.onGround && player.verticalSpeed > 0) {
            shown.push_back(jumpBeamKey(player.verticalAccel));
        }
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{beam(1), beam(1), beam(1), beam(2), beam(2), beam(3),
                                        beam(3), beam(3), beam(4), beam(4), beam(5), beam(5)}));
    EXPECT_TRUE(player.onGround);
}

TEST(JumpBeam, EachThresholdBelongsToTheWeakerBeam) {
    const std::vector<std::pair<double, int>> cases = {
        {1.51, 1}, {1.5, 2}, {0.01, 2}, {0.0, 3}, {-1.69, 3}, {-1.7, 4}, {-3.49, 4}, {-3.5, 5},
    };
    for (const auto& [accel, number] : cases) {
        EXPECT_EQ(jumpBeamKey(accel), beam(number)) << "verticalAccel " << accel;
    }
}

TEST(Body, PictureFollowsFacingAndLoad) {
    EXPECT_EQ(bodyKey(true, false), "player right");
    EXPECT_EQ(bodyKey(true, true), "player right block");
    EXPECT_EQ(bodyKey(false, false), "player left");
    EXPECT_EQ(bodyKey(false, true), "player left block");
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
