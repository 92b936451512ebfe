// The pointer turned into game pixels: whole window pixels land on the game pixel drawn
// there, at scale 1, scaled up, and in a full screen with bars.
#include "app/input/devices.h"
#include "app/platform/window.h"
#include "common/state.h"

#include <gtest/gtest.h>

namespace {

// The picture's place in a window of this size, as the window puts its view there.
sf::IntRect pictureIn(unsigned width, unsigned height) {
    const sf::FloatRect area = pictureArea(sf::Vector2u(width, height));
    // The view's viewport in pixels, rounded as SFML's RenderTarget::getViewport does.
    return sf::IntRect(
        static_cast<int>(0.5f + width * area.left), static_cast<int>(0.5f + height * area.top),
        static_cast<int>(0.5f + width * area.width), static_cast<int>(0.5f + height * area.height));
}

TEST(GamePixel, EveryWindowPixelIsItselfAtScaleOne) {
    const sf::IntRect picture = pictureIn(windowWidth, windowHeight);
    for (int x = 0; x < windowWidth; ++x) {
        ASSERT_EQ(gamePixelAt({x, 96}, picture).x, x) << "window x " << x;
    }
    for (int y = 0; y < windowHeight; ++y) {
        ASSERT_EQ(gamePixelAt({200, y}, picture).y, y) << "window y " << y;
    }
}

TEST(GamePixel, ScaledWindowsGiveEachGamePixelItsWholeBlock) {
    for (int scale = 2; scale <= 8; ++scale) {
        const sf::IntRect picture = pictureIn(windowWidth * scale, windowHeight * scale);
        for (int x = 0; x < windowWidth * scale; ++x) {
            ASSERT_EQ(gamePixelAt({x, 0}, picture).x, x / scale) << "scale " << scale;
        }
    }
}

// A full screen of another shape: bars on two sides, and a picture whose pixels are not
// whole multiples of the game's. Every game pixel is reached, in order, and a pointer on a
// bar is outside the game's 1200 x 660.
TEST(GamePixel, AFullScreenReachesEveryGamePixelInOrder) {
    const sf::Vector2u screens[] = {{1920, 1080}, {1280, 1024}, {1366, 768}, {3840, 2160}};
    for (const sf::Vector2u screen : screens) {
        const sf::IntRect picture = pictureIn(screen.x, screen.y);
        int last = gamePixelAt({picture.left - 1, picture.top}, picture).x;
        EXPECT_LT(last, 0) << screen.x << " x " << screen.y << ": the bar left of the picture";
        for (int x = picture.left; x < picture.left + picture.width; ++x) {
            const int game = gamePixelAt({x, picture.top}, picture).x;
            ASSERT_TRUE(game == last || game == last + 1) << "window x " << x << " after " << last;
            last = game;
        }
        EXPECT_EQ(last, windowWidth - 1) << screen.x << " x " << screen.y;
        EXPECT_EQ(gamePixelAt({picture.left, picture.top - 1}, picture).y, -1);
        EXPECT_EQ(gamePixelAt({picture.left, picture.top + picture.height}, picture).y,
                  windowHeight);
    }
}

} // namespace
