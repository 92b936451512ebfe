// The level's preview: its size, the game's own pictures where play shows them at the start,
// the goal's green blended over the background as the window blends it, the background
// repeating a window's width apart, a long level drawn at fewer whole pixels a tile, a
// level too long for one picture drawn in strips, and the tiles the check faults in magenta.
#include "support/harness.h"
#include "support/painting.h"
#include "world/level_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const sf::Color black(0, 0, 0);
const sf::Color green(0, 255, 0);
const sf::Color brown(125, 75, 0);
const sf::Color red(255, 0, 0);
const sf::Color blue(0, 0, 255);

std::string text(sf::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

class LevelPreview : public ::testing::Test {
  protected:
    void SetUp() override {
        resetWithoutWindow(); // back in the source tree from any fixture level's folder
        std::string problem;
        ASSERT_TRUE(loadPreviewArt(art, problem)) << problem;
    }

    // The level's one picture, or the first of its strips.
    sf::Image drawPreview(const sf::Image& level, int index = 0) {
        return drawPreviewPicture(previewSceneOf(level), art, index);
    }

    // How many opaque pixels of the picture appear unchanged with its corner at (x, y); a
    // mismatch fails the test.
    int expectPictureAt(const sf::Image& preview, const sf::Image& picture, int x, int y,
                        const char* what) {
        int opaque = 0;
        for (unsigned v = 0; v < picture.getSize().y; ++v) {
            for (unsigned u = 0; u < picture.getSize().x; ++u) {
                const sf::Color want = picture.getPixel(u, v);
                if (want.a != 255) {
                    continue;
                }
                ++opaque;
                const sf::Color got = preview.getPixel(x + u, y + v);
                if (got != want) {
                    ADD_FAILURE() << what << " at (" << x + u << ", " << y + v << "): " << text(got)
                                  << ", the picture has " << text(want);
                    return opaque;
                }
            }
        }
        return opaque;
    }

    PreviewArt art;
};

TEST_F(LevelPreview, FullSizeShowsEveryTileWithTheGamesPictures) {
    sf::Image level;
    level.create(50, 22, sf::Color::White);
    level.setPixel(3, 21, black);
    level.setPixel(45, 21, black);
    level.setPixel(10, 5, green);
    level.setPixel(12, 20, brown);
    for (unsigned c = 20; c <= 24; ++c) {
        level.setPixel(c, 19, red);
    }
    level.setPixel(6, 20, blue);

    const sf::Image preview = drawPreview(level);
    ASSERT_EQ(preview.getSize(), sf::Vector2u(1500, 660));

    EXPECT_GT(expectPictureAt(preview, art.wall, 90, 630, "wall"), 400);
    EXPECT_GT(expectPictureAt(preview, art.wall, 1350, 630, "wall past the first window"), 400);
    EXPECT_GT(expectPictureAt(preview, art.block, 360, 600, "crate"), 100);
    EXPECT_GT(expectPictureAt(preview, art.enemy, 600, 570, "ball at its track's start"), 100);
    // The bot stands with its feet at the bottom of the start tile.
    EXPECT_GT(expectPictureAt(preview, art.bot, 180, 570, "bot"), 300);

    // The goal's fill blended over the background, as the window's alpha blending gives it.
    for (const auto& [x, y] : {std::pair{300, 150}, {315, 160}, {329, 179}}) {
        const sf::Color under = art.background.getPixel(x, y);
        const sf::Color got = preview.getPixel(x, y);
        EXPECT_NEAR(got.r, under.r * 85 / 255.0, 1) << x << ", " << y;
        EXPECT_NEAR(got.g, 170 + under.g * 85 / 255.0, 1) << x << ", " << y;
        EXPECT_NEAR(got.b, under.b * 85 / 255.0, 1) << x << ", " << y;
        EXPECT_EQ(got.a, 255);
    }

    // The rest of the track is marked: redder than the sky behind it, but not hidden.
    const sf::Color sky = art.background.getPixel(680, 585);
    const sf::Color track = preview.getPixel(680, 585);
    EXPECT_GT(track.r, sky.r);
    EXPECT_LT(track.b, sky.b);
    EXPECT_GT(track.b, sky.b / 2);

    // Empty tiles show the background, repeated a window's width on.
    for (const auto& [x, y] : {std::pair{100, 100}, {1300, 100}, {1499, 659}, {700, 400}}) {
        EXPECT_EQ(preview.getPixel(x, y), art.background.getPixel(x % 1200, y)) << x << ", " << y;
    }
}

TEST_F(LevelPreview, WithoutAStartTheBotStandsInTheTopLeftCorner) {
    sf::Image level;
    level.create(8, 5, sf::Color::White); // fewer rows: the picture is still a window high
    const sf::Image preview = drawPreview(level);
    ASSERT_EQ(preview.getSize(), sf::Vector2u(240, 660));
    EXPECT_GT(expectPictureAt(preview, art.bot, 0, 0, "bot"), 300);
}

// The mean colour of a rectangle of a picture.
sf::Color meanOf(const sf::Image& image, int x, int y, int width, int height) {
    double sum[3] = {0, 0, 0};
    for (int v = y; v < y + height; ++v) {
        for (int u = x; u < x + width; ++u) {
            const sf::Color c = image.getPixel(u, v);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
    }
    const double n = double(width) * height;
    return sf::Color(sf::Uint8(std::lround(sum[0] / n)), sf::Uint8(std::lround(sum[1] / n)),
                     sf::Uint8(std::lround(sum[2] / n)));
}

void expectNear(sf::Color got, sf::Color want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what << ": " << text(got) << " vs " << text(want);
    EXPECT_NEAR(got.g, want.g, tolerance) << what << ": " << text(got) << " vs " << text(want);
    EXPECT_NEAR(got.b, want.b, tolerance) << what << ": " << text(got) << " vs " << text(want);
}

TEST(LevelPreviewLayout, TheLargestWholeTileThatFitsThenStripsAtOnePixel) {
    const struct {
        int columns;
        int tileSize;
        int pictures;
    } cases[] = {
        {1, 30, 1},    {144, 30, 1},  {546, 30, 1},    {547, 29, 1},      {1000, 16, 1},
        {2730, 6, 1},  {2731, 5, 1},  {16383, 1, 1},   {16384, 1, 1},     {16385, 1, 2},
        {32768, 1, 2}, {32769, 1, 3}, {240000, 1, 15}, {2000000, 1, 123},
    };
    for (const auto& c : cases) {
        const int size = previewTileSize(c.columns);
        EXPECT_EQ(size, c.tileSize) << c.columns << " columns";
        EXPECT_EQ(previewPictureCount(c.columns), c.pictures) << c.columns << " columns";
        // One picture never outgrows the limit, nor would one more pixel a tile still fit.
        if (c.pictures == 1) {
            EXPECT_LE(c.columns * size, int(maxPreviewWidth)) << c.columns << " columns";
            EXPECT_TRUE(size == 30 || c.columns * (size + 1) > int(maxPreviewWidth))
                << c.columns << " columns";
        }
    }
}

TEST_F(LevelPreview, ALongLevelIsDrawnAtTheLargestWholeTileThatFits) {
    // 1000 columns, 16 pixels a tile: the left half empty, the right half all wall.
    sf::Image level;
    level.create(1000, 22, sf::Color::White);
    for (unsigned row = 0; row < 22; ++row) {
        for (unsigned column = 500; column < 1000; ++column) {
            level.setPixel(column, row, black);
        }
    }
    const sf::Image preview = drawPreview(level);
    ASSERT_EQ(preview.getSize(), sf::Vector2u(16000, 352));

    // Seen from afar, a stretch of wall has the wall picture's mean colour...
    expectNear(meanOf(preview, 12000, 100, 200, 150), meanOf(art.wall, 0, 0, 30, 30), 4,
               "the wall half");
    // ...and a stretch of sky the mean colour of the background where it lies in the level:
    // preview x 1000 to 1200 and y 100 to 250 are level x 1875 to 2250, y 188 to 469.
    expectNear(meanOf(preview, 1000, 100, 200, 150), meanOf(art.background, 675, 188, 375, 281), 4,
               "the empty half");
    // The wall begins on a whole tile: column 499 is preview x 7984 to 8000 (level x 14970 to
    // 15000) and all sky, column 500 all wall.
    expectNear(meanOf(preview, 7984, 0, 16, 352), meanOf(art.background, 570, 0, 30, 660), 4,
               "the last empty column");
    expectNear(meanOf(preview, 8000, 0, 16, 352), meanOf(art.wall, 0, 0, 30, 30), 4,
               "the first wall column");
}

TEST_F(LevelPreview, ALevelTooLongForOnePictureIsDrawnInStripsAPixelATile) {
    // Two strips: the first full, the second the 100 columns left. A wall marks the last tile
    // of the first strip and the first of the second, the goal the level's last tile.
    const unsigned columns = maxPreviewWidth + 100;
    sf::Image level;
    level.create(columns, 22, sf::Color::White);
    level.setPixel(maxPreviewWidth - 1, 21, black);
    level.setPixel(maxPreviewWidth, 0, black);
    level.setPixel(columns - 1, 10, green);
    const PreviewScene scene = previewSceneOf(level);
    ASSERT_EQ(previewPictureCount(scene.columns), 2);
    const sf::Image first = drawPreviewPicture(scene, art, 0);
    const sf::Image second = drawPreviewPicture(scene, art, 1);
    ASSERT_EQ(first.getSize(), sf::Vector2u(maxPreviewWidth, 22));
    ASSERT_EQ(second.getSize(), sf::Vector2u(100, 22));

    const sf::Color wall = meanOf(art.wall, 0, 0, 30, 30);
    expectNear(first.getPixel(maxPreviewWidth - 1, 21), wall, 8, "the first strip's last tile");
    expectNear(second.getPixel(0, 0), wall, 8, "the second strip's first tile");
    // Beside them lies the background, lighter than the dark wall picture.
    const sf::Color sky = second.getPixel(1, 0);
    EXPECT_GT(sky.r + sky.g + sky.b, wall.r + wall.g + wall.b + 60) << text(sky);
    const sf::Color goal = second.getPixel(99, 10);
    EXPECT_GT(goal.g, goal.r + 100) << text(goal);
}

// Each tile the check finds fault with is framed in magenta over what lies beneath, or filled
// where a tile is drawn too small to frame, in every picture of the preview; nothing else is.
TEST_F(LevelPreview, MarksEachTileTheCheckFindsFaultWithInMagenta) {
    const struct {
        unsigned columns;
        int tileSize;
        bool filled; // rather than framed
    } cases[] = {
        {12, 30, false}, {2730, 6, false}, {2731, 5, true}, {maxPreviewWidth + 12, 1, true}};
    const sf::Color magenta(255, 0, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns");
        const std::vector<TilePixel> level =
            join({run(0, c.columns - 1, 21, black), {{1, 20, blue}, {c.columns - 3, 20, green}}});
        const std::vector<TilePixel> faults = {
            {4, 4, {254, 0, 0}},     // a near-miss red
            {6, 15, {0, 128, 0}},    // a colour of no tile
            {c.columns - 1, 9, red}, // a track pixel in the last column, ignored
            {2, 3, blue},            // a start before the one that counts
            {8, 21, {0, 0, 0, 200}}, // a partly transparent wall
        };
        const auto faulty = [&](unsigned column, unsigned row) {
            return std::any_of(faults.begin(), faults.end(), [&](const TilePixel& p) {
                return p.column == column && p.row == row;
            });
        };
        ASSERT_EQ(previewTileSize(int(c.columns)), c.tileSize);
        const int size = c.tileSize;
        const PreviewScene scene = previewSceneOf(paint(c.columns, 22, join({level, faults})));
        for (int index = 0; index < previewPictureCount(int(c.columns)); ++index) {
            const sf::Image got = drawPreviewPicture(scene, art, index);
            // At full size the same level without its faults is what lies beneath the frames
            // (smaller, it takes seconds to draw: there only the magenta is looked at).
            const sf::Image beneath =
                size == 30 ? drawPreviewPicture(previewSceneOf(paint(c.columns, 22, level)), art, 0)
                           : got;
            for (unsigned y = 0; y < got.getSize().y; ++y) {
                for (unsigned x = 0; x < got.getSize().x; ++x) {
                    const unsigned column = index * maxPreviewWidth + x / size;
                    const int u = int(x) % size;
                    const int v = int(y) % size;
                    const bool edge = u == 0 || v == 0 || u == size - 1 || v == size - 1;
                    const bool centre = u == size / 2 && v == size / 2;
                    const sf::Color pixel = got.getPixel(x, y);
                    const char* wrong = nullptr;
                    if (!faulty(column, y / size)) {
                        if (pixel == magenta || pixel != beneath.getPixel(x, y)) {
                            wrong = "a tile with nothing wrong changed";
                        }
                    } else if (c.filled || edge) {
                        if (pixel != magenta) {
                            wrong = c.filled ? "not filled" : "not framed";
                        }
                    } else if (centre && (pixel == magenta || pixel != beneath.getPixel(x, y))) {
                        wrong = "the middle of a framed tile does not show what lies beneath";
                    }
                    if (wrong != nullptr) {
                        ADD_FAILURE() << wrong << ": picture " << index + 1 << " at (" << x << ", "
                                      << y << ") is " << text(pixel);
                        return;
                    }
                }
            }
        }
    }
}

} // namespace
