// The drawing services: the pointer hit test, the 3-pixel outline as it lands in the
// window, and where a label puts its text.
#include "common/state.h"
#include "support/harness.h"
#include "ui/draw.h"

#include <SFML/Graphics/Rect.hpp>
#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// The ground and ink colours differ in every channel, so any pixel the drawing changed is told
// apart from one it left alone.
const sf::Color groundColor(10, 60, 110);
const sf::Color inkColor(240, 200, 20);

// The static keeps the first attempt's result, so the font is read once per process and a failed
// load fails every later caller without a retry.
void loadFontOnce() {
    static const bool loaded = uiFont.loadFromFile("assets/arial.ttf");
    ASSERT_TRUE(loaded);
}

// Paints the whole window in one known colour so every later pixel is attributable.
void paintGround() {
    drawColor = groundColor;
    fillRect(0, 0, 1200.0f, 660.0f);
}

struct HitCase {
    const char* name;
    int x, y;
    float width, height;
    int pointerX, pointerY;
    bool outside;
    bool expected;
};

// Failures name the row instead of dumping its bytes.
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

// The table pins a half-open rule: the left and top edges are inside, x + width and y + height are
// outside. For 160 + 150 = 310, column 309 hits and 310 misses. A set outside flag makes the
// answer false even over the rectangle. A negative size is flipped first, so (310, 96, -150, -26)
// covers the same pixels as (160, 70, 150, 26).
class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, UsesContainsRuleAndOutsideFlag) {
    const HitCase& c = GetParam();
    resetHarness();
    mouseState.x = c.pointerX;
    mouseState.y = c.pointerY;
    mouseState.outside = c.outside;
    EXPECT_EQ(isMouseOver(c.x, c.y, c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitTest,
    ::testing::Values(HitCase{"TopLeftCornerInside", 160, 70, 150, 26, 160, 70, false, true},
                      HitCase{"RightEdgeOutside", 160, 70, 150, 26, 310, 70, false, false},
                      HitCase{"LastPixelInside", 160, 70, 150, 26, 309, 95, false, true},
                      HitCase{"BottomEdgeOutside", 160, 70, 150, 26, 200, 96, false, false},
                      HitCase{"LeftOfRect", 160, 70, 150, 26, 159, 80, false, false},
                      HitCase{"OutsideFlagWins", 160, 70, 150, 26, 200, 80, true, false},
                      HitCase{"NegativeSizeNormalised", 310, 96, -150, -26, 160, 70, false, true},
                      HitCase{"NegativeSizeFarEdgeOut", 310, 96, -150, -26, 310, 80, false, false}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// A rectangle of window pixels, half-open like the hit test: x up to x + width, exclusive.
struct Bar {
    int x, y, width, height;
};

// For the 160, 70, 150 × 26 button, the expected frame is 3 pixels thick. The top bar covers rows
// 69 to 71 and the bottom bar rows 96 to 98. The left bar covers columns 160 to 162 and the right
// bar columns 310 to 312, so the frame reaches 2 pixels past x + width.
struct OutlineCase {
    const char* name;
    int x, y;
    float width, height;
    std::array<Bar, 4> bars; // top, bottom, left, right
};

void PrintTo(const OutlineCase& c, std::ostream* os) {
    *os << c.name;
}

class OutlinePixels : public ::testing::TestWithParam<OutlineCase> {};

// Every pixel around the frame is ink exactly where one of the four bars lies.
TEST_P(OutlinePixels, BarsLandOnTheirPixels) {
    const OutlineCase& c = GetParam();
    resetHarness();
    paintGround();
    drawColor = inkColor;
    drawOutline(c.x, c.y, c.width, c.height);
    const sf::Image shot = captureWindow();

    int wrong = 0;
    int inked = 0;
    // The scan extends past the frame on every side, so ink that spills outside the bars counts as
    // wrong just as ground inside them does.
    for (int py = c.y - 6; py < c.y + static_cast<int>(c.height) + 8; ++py) {
        for (int px = c.x - 6; px < c.x + static_cast<int>(c.width) + 8; ++px) {
            bool inBar = false;
            for (const Bar& bar : c.bars) {
                inBar = inBar || (px >= bar.x && px < bar.x + bar.width && py >= bar.y &&
                                  py < bar.y + bar.height);
            }
            const sf::Color got = shot.getPixel(px, py);
            inked += inBar ? 1 : 0;
            if (got != (inBar ? inkColor : groundColor)) {
                // Only the first five wrong pixels are reported, which keeps a badly placed frame
                // from flooding the output.
                if (++wrong <= 5) {
                    ADD_FAILURE() << "(" << px << ", " << py << ") is " << describe(got)
                                  << (inBar ? ", expected ink" : ", expected ground");
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // This fails if none of the listed bars falls inside the scanned area, since the comparison
    // above would then pass by checking only ground.
    EXPECT_GT(inked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutlinePixels,
    ::testing::Values(OutlineCase{"BackToMenuButton",
                                  160,
                                  70,
                                  150,
                                  26,
                                  {Bar{160, 69, 153, 3}, Bar{160, 96, 153, 3}, Bar{160, 70, 3, 28},
                                   Bar{310, 70, 3, 28}}},
                      OutlineCase{"ReturnLine",
                                  406,
                                  430,
                                  386,
                                  25,
                                  {Bar{406, 429, 389, 3}, Bar{406, 455, 389, 3},
                                   Bar{406, 430, 3, 27}, Bar{792, 430, 3, 27}}}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

struct OriginCase {
    const char* name;
    std::int32_t alignment;
    float width;
    int expected;
};

void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelOrigin : public ::testing::TestWithParam<OriginCase> {};

// The cases show the width is truncated before halving, and an odd result is raised to the next
// even number. For centring, 110 halves to 55, which becomes 56, while 101.6 truncates to 101 and
// halves to 50, which stays. For right alignment, 101 becomes 102 and 100.9 stays 100. An
// alignment value of 7 centres.
TEST_P(LabelOrigin, IsNeverAnOddPositiveNumber) {
    const OriginCase& c = GetParam();
    EXPECT_EQ(labelOriginX(c.alignment, c.width), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LabelOrigin,
    ::testing::Values(OriginCase{"CentredEvenHalfRoundsUp", AlignCenter, 110.0f, 56},
                      OriginCase{"CentredTruncatesFirst", AlignCenter, 101.6f, 50},
                      OriginCase{"RightOddWidthRoundsUp", AlignRight, 101.0f, 102},
                      OriginCase{"RightEvenWidthKept", AlignRight, 100.9f, 100},
                      OriginCase{"LeftAlwaysZero", AlignLeft, 101.0f, 0},
                      OriginCase{"UnknownAlignmentCentres", 7, 110.0f, 56},
                      OriginCase{"EmptyText", AlignCenter, 0.0f, 0}),
    [](const ::testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

// The ink columns and rows of a drawn text within the given band of rows.
struct InkExtent {
    // An inkless band leaves count at 0, with right still below left.
    int left = std::numeric_limits<int>::max();
    int right = -1;
    int count = 0;
};

// Every pixel not exactly the ground colour counts, anti-aliased edges included, across the full
// window width.
InkExtent inkIn(const sf::Image& shot, int top, int bottom) {
    InkExtent extent;
    for (int py = top; py < bottom; ++py) {
        for (unsigned px = 0; px < shot.getSize().x; ++px) {
            if (shot.getPixel(px, py) != groundColor) {
                extent.left = std::min(extent.left, static_cast<int>(px));
                extent.right = std::max(extent.right, static_cast<int>(px));
                ++extent.count;
            }
        }
    }
    return extent;
}

TEST(LabelDrawing, AnchorIsTruncatedAndUsedOnlyForMinusOne) {
    resetHarness();
    loadFontOnce();
    // The anchor is truncated toward zero, so 2.9 becomes 2 and -2.9 becomes -2, not -3.
    const Label truncated("x", 2.9, -2.9);
    EXPECT_EQ(truncated.anchorX, 2);
    EXPECT_EQ(truncated.anchorY, -2);

    Label label("Kelvane", 600.7, 100.2);
    EXPECT_EQ(label.text.getCharacterSize(), 30u); // never given a size
    label.color = inkColor;
    paintGround();
    // With -1 as x, the label draws at its stored anchor (600, 100) and ignores the y given. Ink
    // therefore appears in rows 100 to 140 and none in rows 280 to 360.
    label.drawAt(-1, 300);
    const sf::Image shot = captureWindow();
    EXPECT_GT(inkIn(shot, 100, 140).count, 0) << "nothing drawn at the anchor";
    EXPECT_EQ(inkIn(shot, 280, 360).count, 0) << "the y argument was used";

    paintGround();
    label.drawAt(600, 300);
    const sf::Image moved = captureWindow();
    EXPECT_EQ(inkIn(moved, 100, 140).count, 0);
    EXPECT_GT(inkIn(moved, 300, 340).count, 0);
}

// Folder names reach the win screen as UTF-8 bytes; each character must be one glyph.
TEST(LabelDrawing, ReadsItsTextAsUtf8) {
    // The literal is split in two because a hex escape would otherwise swallow the following 'c'
    // as another hex digit.
    const std::string bytes = "T\xc3\xa9l\xc3\xa9"
                              "chargements \xe2\x82\xac";
    const sf::String characters(L"T\u00e9l\u00e9chargements \u20ac");
    Label label(bytes, 0, 0);
    EXPECT_TRUE(label.text.getString() == characters) << label.text.getString().getSize();
    // Setting an ASCII text first makes the second setText really replace the string, so setText's
    // decoding is checked as well as the constructor's.
    label.setText("x");
    label.setText(bytes);
    EXPECT_TRUE(label.text.getString() == characters) << label.text.getString().getSize();
}

TEST(LabelDrawing, AlignmentPlacesTheTextAroundX) {
    resetHarness();
    loadFontOnce();
    Label label("Back to Menu", 0, 0);
    label.color = inkColor;
    const int x = 600;

    label.alignment = AlignLeft;
    paintGround();
    label.drawAt(x, 300);
    const InkExtent left = inkIn(captureWindow(), 295, 345);
    // The 3-pixel allowance covers the first glyph's side bearing, which may keep ink off the
    // exact anchor column.
    EXPECT_GE(left.left, x);
    EXPECT_LE(left.left, x + 3);

    label.alignment = AlignRight;
    paintGround();
    label.drawAt(x, 300);
    const InkExtent right = inkIn(captureWindow(), 295, 345);
    EXPECT_LE(right.right, x + 3);
    EXPECT_GE(right.right, x - 3);

    label.alignment = AlignCenter;
    paintGround();
    label.drawAt(x, 300);
    const InkExtent centre = inkIn(captureWindow(), 295, 345);
    EXPECT_NEAR((centre.left + centre.right) / 2.0, x, 3.0);
    // The centred ink is exactly as wide as the left-aligned ink, so alignment only shifts the
    // text and never rescales it.
    EXPECT_EQ(centre.right - centre.left, left.right - left.left);
}

} // namespace
