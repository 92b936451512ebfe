// The texture registry against the real window: missing files, reloading a key, tints
// that stick to their own key, and sub-pixel positions. Pictures are made on the fly.
#include "common/state.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const sf::Color backdrop(0, 0, 255);
const sf::Color red(255, 0, 0);
const sf::Color green(0, 255, 0);

// A solid picture in the scratch folder; returns its path.
std::string writePicture(const std::string& name, unsigned width, unsigned height,
                         sf::Color colour) {
    // The scratch folder of this program's pictures, removed when the program ends.
    static const ScratchFolder folder("kelvane-pictures");
    const fs::path& dir = folder.path;
    sf::Image image;
    image.create(width, height, colour);
    const std::string path = (dir / (name + ".png")).string();
    EXPECT_TRUE(image.saveToFile(path));
    return path;
}

// Starts from a known backdrop, since the game never clears the window.
void clearWindow() {
    resetHarness();
    window->clear(backdrop);
}

void expectPixel(const sf::Image& shot, unsigned x, unsigned y, sf::Color want) {
    const sf::Color got = shot.getPixel(x, y);
    EXPECT_TRUE(near(got, want)) << "pixel (" << x << ", " << y << ") is " << describe(got)
                                 << ", expected " << describe(want);
}

TEST(TextureRegistry, MissingFileRegistersAnEmptyPictureThatDrawsNothing) {
    clearWindow();
    loadTexture("missing picture", "/nonexistent/kelvane/missing.png");

    ASSERT_EQ(textures.count("missing picture"), 1u);
    ASSERT_EQ(sprites.count("missing picture"), 1u);
    EXPECT_EQ(textures.at("missing picture")->getSize(), sf::Vector2u(0, 0));
    EXPECT_EQ(sprites.at("missing picture")->getTextureRect(), sf::IntRect(0, 0, 0, 0));

    tintSprite("missing picture", 255, 120);
    drawSprite("missing picture", 40, 40);
    const sf::Image shot = captureWindow();
    for (unsigned y = 30; y < 80; y += 7) {
        for (unsigned x = 30; x < 80; x += 7) {
            expectPixel(shot, x, y, backdrop);
        }
    }
}

TEST(TextureRegistry, SecondLoadReloadsInPlaceAndKeepsTheFirstSprite) {
    clearWindow();
    loadTexture("reloaded", writePicture("small red", 4, 4, red));
    const sf::Texture* texture = textures.at("reloaded").get();
    const sf::Sprite* sprite = sprites.at("reloaded").get();

    loadTexture("reloaded", writePicture("large green", 8, 8, green));

    EXPECT_EQ(textures.at("reloaded").get(), texture);
    EXPECT_EQ(sprites.at("reloaded").get(), sprite);
    EXPECT_EQ(sprite->getTexture(), texture);
    EXPECT_EQ(texture->getSize(), sf::Vector2u(8, 8));
    EXPECT_EQ(sprite->getTextureRect(), sf::IntRect(0, 0, 4, 4));

    // The new picture shows through the first picture's 4 x 4 window.
    drawSprite("reloaded", 20, 20);
    const sf::Image shot = captureWindow();
    expectPixel(shot, 20, 20, green);
    expectPixel(shot, 23, 23, green);
    expectPixel(shot, 24, 20, backdrop);
    expectPixel(shot, 20, 24, backdrop);
}

TEST(TextureRegistry, TintLastsForEveryLaterDrawOfItsKeyOnly) {
    clearWindow();
    const std::string picture = writePicture("tint source", 8, 8, red);
    loadTexture("tinted", picture);
    loadTexture("untinted", picture);

    tintSprite("tinted", 255, 120);
    drawSprite("tinted", 100, 100);
    drawSprite("untinted", 120, 100);
    drawSprite("tinted", 140, 100);
    tintSprite("tinted", 255, 255);
    drawSprite("tinted", 160, 100);

    // Alpha 120 lays 120/255 of the red over 135/255 of the blue backdrop.
    const sf::Color halfRed(120, 0, 135);
    const sf::Image shot = captureWindow();
    expectPixel(shot, 103, 103, halfRed);
    expectPixel(shot, 123, 103, red);
    expectPixel(shot, 143, 103, halfRed);
    expectPixel(shot, 163, 103, red);
    EXPECT_EQ(spriteTint("untinted"), sf::Color::White);
}

TEST(TextureRegistry, FractionalPositionIsKeptNotTruncated) {
    clearWindow();
    loadTexture("fractional", writePicture("fractional", 4, 4, red));

    drawSprite("fractional", 10.7, 20);

    EXPECT_FLOAT_EQ(sprites.at("fractional")->getPosition().x, 10.7f);
    // Column 10's centre (10.5) lies left of the picture's edge at 10.7; at 10 it would be red.
    const sf::Image shot = captureWindow();
    expectPixel(shot, 10, 21, backdrop);
    expectPixel(shot, 11, 21, red);
    expectPixel(shot, 14, 21, red);
    expectPixel(shot, 15, 21, backdrop);
}

} // namespace
