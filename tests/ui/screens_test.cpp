// The title, pause and win screens, both as the pieces handed to the drawer and as they
// land in the real window, their hover highlights, and the click action that leads back
// to the title screen.
#include "app/loop/served_actions.h"
#include "common/state.h"
#include "game/title_demo.h"
#include "resources/textures.h"
#include "support/harness.h"
#include "ui/demo.h"
#include "ui/draw.h"
#include "ui/screens.h"
#include "world/level_set.h"
#include "world/play_state.h"

#include <SFML/Graphics/Rect.hpp>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

const sf::Color black(0, 0, 0, 255);
const sf::Color green(0, 200, 0, 255);

void loadFontOnce() {
    static const bool loaded = uiFont.loadFromFile("assets/arial.ttf");
    ASSERT_TRUE(loaded);
}

// What the window shows after drawing src with the given alpha over dst (alpha blending).
sf::Color over(sf::Color src, int alpha, sf::Color dst) {
    const double a = alpha / 255.0;
    auto mix = [a](int s, int d) {
        return static_cast<sf::Uint8>(std::lround(s * a + d * (1.0 - a)));
    };
    return sf::Color(mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b));
}

// Compares every pixel of a rectangle with an expectation; reports the first few misses.
int countMisses(const sf::Image& shot, sf::IntRect area,
                const std::function<sf::Color(int, int)>& expected, int tolerance = 2) {
    int misses = 0;
    for (int py = area.top; py < area.top + area.height; ++py) {
        for (int px = area.left; px < area.left + area.width; ++px) {
            const sf::Color want = expected(px, py);
            const sf::Color got = shot.getPixel(px, py);
            if (!near(got, want, tolerance) && ++misses <= 5) {
                ADD_FAILURE() << "(" << px << ", " << py << ") is " << describe(got)
                              << ", expected " << describe(want);
            }
        }
    }
    return misses;
}

// The framebuffer's alpha says nothing about what is seen, so colours compare by RGB.
bool sameRgb(sf::Color a, sf::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Pixels of an exact colour within a rectangle.
std::vector<sf::Vector2i> pixelsOf(const sf::Image& shot, sf::IntRect area, sf::Color colour) {
    std::vector<sf::Vector2i> found;
    for (int py = area.top; py < area.top + area.height; ++py) {
        for (int px = area.left; px < area.left + area.width; ++px) {
            if (sameRgb(shot.getPixel(px, py), colour)) {
                found.push_back({px, py});
            }
        }
    }
    return found;
}

void pointAt(int x, int y, bool outside = false) {
    mouseState.x = x;
    mouseState.y = y;
    mouseState.outside = outside;
}

// Interiors of the two buttons' frames, where only their labels draw.
const sf::IntRect backToMenuInside(163, 72, 147, 24);
const sf::IntRect returnLineInside(409, 432, 383, 23);

// A flat floor the bot stands on, so play frames repeat pixel for pixel.
class ScreenShots : public ::testing::Test {
  protected:
    void SetUp() override {
        resetHarness();
        loadFontOnce();
        loadLevelFromRows({"", "", "", "", "", "",  "",
                           "", "", "", "", "", "",  "",
                           "", "", "", "", "", "S", std::string(40, '#')});
        loadTexture("title", "assets/title.png");
        ASSERT_TRUE(background.loadFromFile("assets/background.png"));
    }

    // Starts play and lets the bot settle; returns a frame of the plain play step.
    sf::Image settledPlayFrame() {
        startPlay();
        ticks(10);
        const sf::Image first = captureWindow();
        tick();
        const sf::Image second = captureWindow();
        EXPECT_EQ(
            countMisses(
                second, {150, 60, 900, 500}, [&](int x, int y) { return first.getPixel(x, y); }, 0),
            0)
            << "the play field still moves";
        return second;
    }

    sf::Image background;
};

TEST_F(ScreenShots, TitlePanelOutlineAndPicture) {
    tick();
    ASSERT_TRUE(onTitleScreen);
    const sf::Image shot = captureWindow();
    const sf::Color panelGrey(100, 100, 100);
    auto panelOverBackground = [&](int x, int y) {
        return over(panelGrey, 100, background.getPixel(x, y));
    };

    // A strip of the panel left of every text line.
    EXPECT_EQ(countMisses(shot, {170, 100, 60, 450}, panelOverBackground), 0);

    // Cross-sections through the four bars of the panel's outline: black exactly on
    // (150, 59) 903 x 3, (150, 560) 903 x 3, (150, 60) 3 x 502 and (1050, 60) 3 x 502.
    auto acrossBars = [&](int x, int y) {
        const bool onBar =
            (y >= 59 && y < 62) || (y >= 560 && y < 563) ||
            (y >= 60 && y < 562 && ((x >= 150 && x < 153) || (x >= 1050 && x < 1053)));
        if (onBar) {
            return black;
        }
        const bool inPanel = x >= 150 && x < 1050 && y >= 60 && y < 560;
        return inPanel ? panelOverBackground(x, y) : background.getPixel(x, y);
    };
    EXPECT_EQ(countMisses(shot, {170, 54, 1, 13}, acrossBars), 0);
    EXPECT_EQ(countMisses(shot, {170, 555, 1, 13}, acrossBars), 0);
    EXPECT_EQ(countMisses(shot, {145, 150, 13, 1}, acrossBars), 0);
    EXPECT_EQ(countMisses(shot, {1045, 150, 13, 1}, acrossBars), 0);

    // The title picture at (290, 80), blended over the panel, and nothing of it beside.
    sf::Image title;
    ASSERT_TRUE(title.loadFromFile("assets/title.png"));
    const sf::IntRect place(290, 80, static_cast<int>(title.getSize().x),
                            static_cast<int>(title.getSize().y));
    auto withTitle = [&](int x, int y) {
        if (!place.contains(x, y)) {
            return panelOverBackground(x, y);
        }
        const sf::Color px = title.getPixel(x - place.left, y - place.top);
        return over(px, px.a, panelOverBackground(x, y));
    };
    EXPECT_EQ(countMisses(shot, {place.left - 2, place.top - 2, place.width + 4, place.height + 4},
                          withTitle),
              0);
}

TEST_F(ScreenShots, PauseAndWinPanelsHaveTheirOwnAlpha) {
    const sf::Image field = settledPlayFrame();
    const sf::Color panelGrey(100, 100, 100);
    auto panelAlpha = [&](int alpha) {
        return [&field, panelGrey, alpha](int x, int y) {
            return over(panelGrey, alpha, field.getPixel(x, y));
        };
    };
    // Strips of each panel that no text reaches.
    const sf::IntRect pauseStrip(170, 110, 60, 400);
    const sf::IntRect winStrip(260, 210, 40, 260);

    paused = true;
    tick();
    const sf::Image pause = captureWindow();
    EXPECT_EQ(countMisses(pause, pauseStrip, panelAlpha(200)), 0);

    // "Back to Menu" frame: black on its bars, the panel right around them.
    auto aroundButton = [&](int x, int y) {
        const bool onBar = (x >= 160 && x < 313 && ((y >= 69 && y < 72) || (y >= 96 && y < 99))) ||
                           (y >= 70 && y < 98 && ((x >= 160 && x < 163) || (x >= 310 && x < 313)));
        return onBar ? black : panelAlpha(200)(x, y);
    };
    EXPECT_EQ(countMisses(pause, {155, 64, 163, 6}, aroundButton), 0);
    EXPECT_EQ(countMisses(pause, {155, 96, 163, 7}, aroundButton), 0);
    EXPECT_EQ(countMisses(pause, {155, 70, 8, 26}, aroundButton), 0);
    EXPECT_EQ(countMisses(pause, {308, 70, 10, 26}, aroundButton), 0);

    paused = false;
    levelWon = true;
    tick();
    const sf::Image win = captureWindow();
    EXPECT_EQ(countMisses(win, winStrip, panelAlpha(220)), 0);

    // Pausing over the win screen shows the pause panel in its place: inside the win
    // panel's area, above the pause screen's wider lines, only one alpha-200 layer lies.
    paused = true;
    tick();
    EXPECT_EQ(countMisses(captureWindow(), {260, 205, 40, 40}, panelAlpha(200)), 0);
}

struct HoverCase {
    const char* name;
    bool winScreen; // else the pause screen
    int pointerX, pointerY;
    bool outside;
    bool green;
};

// Failures name the row instead of dumping its bytes.
void PrintTo(const HoverCase& c, std::ostream* os) {
    *os << c.name;
}

class Hover : public ScreenShots, public ::testing::WithParamInterface<HoverCase> {};

// Whatever is green on the hovered button is black glyph ink when it is not hovered.
TEST_P(Hover, TurnsTheButtonLabelGreen) {
    const HoverCase& c = GetParam();
    startPlay();
    tick();
    paused = !c.winScreen;
    levelWon = c.winScreen;
    const sf::IntRect inside = c.winScreen ? returnLineInside : backToMenuInside;

    pointAt(600, 300);
    tick();
    const sf::Image plain = captureWindow();
    ASSERT_TRUE(pixelsOf(plain, inside, green).empty());

    pointAt(c.pointerX, c.pointerY, c.outside);
    tick();
    const std::vector<sf::Vector2i> greens = pixelsOf(captureWindow(), inside, green);
    if (!c.green) {
        EXPECT_TRUE(greens.empty()) << greens.size() << " green pixels";
        return;
    }
    ASSERT_GT(greens.size(), 20u);
    for (const sf::Vector2i& p : greens) {
        ASSERT_TRUE(sameRgb(plain.getPixel(p.x, p.y), black))
            << "at (" << p.x << ", " << p.y << ") " << describe(plain.getPixel(p.x, p.y));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Hover,
    ::testing::Values(HoverCase{"BackToMenuHovered", false, 200, 80, false, true},
                      HoverCase{"BackToMenuLastPixel", false, 309, 95, false, true},
                      HoverCase{"BackToMenuRightEdge", false, 310, 80, false, false},
                      HoverCase{"BackToMenuPointerOutside", false, 200, 80, true, false},
                      HoverCase{"ReturnLineHovered", true, 600, 440, false, true},
                      HoverCase{"ReturnLineFrameEnd", true, 410, 440, false, true},
                      HoverCase{"ReturnLineBelow", true, 600, 455, false, false}),
    [](const ::testing::TestParamInfo<HoverCase>& info) { return std::string(info.param.name); });

// The text lines and rectangles each screen lays over the play field or the demo, in
// drawing order from its first rectangle on (only the panels draw rectangles here).
const std::string blackText = " (0, 0, 0, 255)";
const std::string greenText = " (0, 200, 0, 255)";

std::string text(const std::string& line, int x, int y, int size, int align,
                 const std::string& colour) {
    return "\"" + line + "\" (" + std::to_string(x) + ", " + std::to_string(y) + ") size " +
           std::to_string(size) + " align " + std::to_string(align) + colour;
}

std::string rect(int x, int y, int width, int height, const std::string& colour) {
    return "rect (" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(width) +
           "x" + std::to_string(height) + colour;
}

// The 3-pixel frame of a rectangle: inside along the left and top, outside along the
// right and bottom.
std::vector<std::string> frame(int x, int y, int width, int height) {
    return {rect(x, y - 1, width + 3, 3, blackText), rect(x, y + height, width + 3, 3, blackText),
            rect(x, y, 3, height + 2, blackText), rect(x + width, y, 3, height + 2, blackText)};
}

// The instructions shared by the title and the pause screen, centred on x 600.
const std::vector<std::string> instructions = {
    text("Instructions", 600, 200, 32, 1, blackText),
    text("Move blocks to reach the green goal area.", 600, 250, 22, 1, blackText),
    text("Avoid the red spike balls. If they touch you, you must restart.", 600, 275, 22, 1,
         blackText),
    text("While moving, your momentum increases to help you make certain jumps.", 600, 300, 22, 1,
         blackText),
    text("A/D = Left/Right", 600, 350, 22, 1, blackText),
    text("W = Jump, S = Fall Fast", 600, 375, 22, 1, blackText),
    text("(Or Arrow Keys)", 600, 400, 22, 1, blackText),
    text("Space = Pick Up and Place Blocks", 600, 425, 22, 1, blackText),
    text("ESC = Pause and Resume", 600, 450, 22, 1, blackText),
};

// The credits, right-aligned on x 1040.
const std::vector<std::string> credits = {
    text("Programmer: Dorwick", 1040, 520, 15, 3, blackText),
    text("Graphics: Fenmaril and Dorwick", 1040, 535, 15, 3, blackText),
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const std::vector<std::string> titlePieces =
    joined({{rect(150, 60, 900, 500, " (100, 100, 100, 100)")},
            frame(150, 60, 900, 500),
            {"title (290, 80) (255, 255, 255, 255)"},
            instructions,
            {text("Press Space to Begin", 600, 500, 25, 1, greenText)},
            credits});

const std::vector<std::string> winPieces = joined(
    {{rect(250, 200, 700, 280, " (100, 100, 100, 220)")},
     frame(250, 200, 700, 280),
     {
         text("You Win!", 600, 205, 30, 1, greenText),
         text("Did you know that you can make your own level?", 600, 240, 19, 1, blackText),
         text("In the Kelvane folder, open the level editor folder.", 600, 260, 19, 1, blackText),
         text("There you will find the Level Editor Instructions.", 600, 280, 19, 1, blackText),
         text("Follow those and you can make and play you own Kelvane level!", 600, 300, 19, 1,
              blackText),
         text("Kelvane Folder Location:", 600, 330, 19, 1, blackText),
         text(R"("~/.local/share/kelvane")", 600, 350, 19, 1, blackText),
         text("(To open it, press Ctrl+L in your file manager,", 600, 370, 19, 1, blackText),
         text("type the path and press Enter.)", 600, 390, 19, 1, blackText),
     },
     frame(406, 430, 386, 25),
     {text("Click HERE to return to the Main Menu.", 600, 430, 21, 1, blackText)}});

// A level set's panel under a screen's own.
std::vector<std::string> setPanel(int y, int alpha, const std::string& first,
                                  const std::string& second, const std::string& secondColour) {
    return joined({{rect(250, y, 700, 60, " (100, 100, 100, " + std::to_string(alpha) + ")")},
                   frame(250, y, 700, 60),
                   {text(first, 600, y + 5, 19, 1, blackText),
                    text(second, 600, y + 30, 19, 1, secondColour)}});
}

// A set of two levels, `index` in play; nothing is read, the screens only name them.
void openTwoLevelSet(int index) {
    setLevelPaths = {"my set/01-a.png", "my set/02-b.png"};
    setShownName = "my set";
    setShownLevels = {"01-a.png", "02-b.png"};
    setLevelIndex = setTitleIndex = index;
}

// The win screen, in a two-level set on level `index`, or of a single level when -1.
void winOn(int index) {
    kelvaneFolder = "~/.local/share/kelvane";
    if (index >= 0) {
        openTwoLevelSet(index);
    }
    startPlay();
    tick();
    levelWon = true;
}

struct PanelCase {
    const char* name;
    void (*show)(); // from a fresh start to the tick before the one that is looked at
    std::vector<std::string> pieces;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class Panel : public ScreenShots, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(Panel, ListsItsRectanglesPictureAndLinesInOrder) {
    const PanelCase& c = GetParam();
    c.show();
    recordDrawing();
    tick();
    const auto firstRect = std::find_if(drawnItems.begin(), drawnItems.end(),
                                        [](const DrawItem& item) { return item.kind == DrawRect; });
    EXPECT_EQ(describeDrawn(static_cast<std::size_t>(firstRect - drawnItems.begin())), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Panel,
    ::testing::Values(
        PanelCase{"Title", [] {}, titlePieces},
        PanelCase{"TitleInASet",
                  [] {
                      openTwoLevelSet(0);
                      setTitleIndex = 1;
                  },
                  joined({titlePieces, setPanel(570, 100, "Level set: my set",
                                                "Level 2 of 2: 02-b.png", blackText)})},
        PanelCase{"Pause",
                  [] {
                      startPlay();
                      tick();
                      paused = true;
                  },
                  joined({{rect(150, 60, 900, 500, " (100, 100, 100, 200)")},
                          frame(150, 60, 900, 500),
                          {text("PAUSED", 605, 100, 45, 1, blackText)},
                          instructions,
                          {text("Press Escape to Resume", 600, 500, 25, 1, greenText)},
                          frame(160, 70, 150, 26),
                          {text("Back to Menu", 235, 70, 21, 1, blackText)},
                          credits})},
        PanelCase{"Win", [] { winOn(-1); }, winPieces},
        PanelCase{"WinInASet", [] { winOn(0); },
                  joined({winPieces, setPanel(490, 220, "Level 1 of 2: 01-a.png",
                                              "Space: next level", blackText)})},
        PanelCase{"WinOfTheLastLevelOfASet", [] { winOn(1); },
                  joined({winPieces, setPanel(490, 220, "Level 2 of 2: 02-b.png", "Set complete",
                                              greenText)})}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

struct ButtonCase {
    const char* name;
    bool winScreen; // else the pause screen
    int pointerX, pointerY;
    bool outside;
    bool green;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class ButtonLabel : public ScreenShots, public ::testing::WithParamInterface<ButtonCase> {};

// The hover areas: "Back to Menu" (160..310 x 70..96), the win screen's return line the
// whole of its frame (406..792 x 430..455); right and bottom edges lie outside.
TEST_P(ButtonLabel, IsGreenOnlyWhileThePointerIsOverIt) {
    const ButtonCase& c = GetParam();
    startPlay();
    tick();
    paused = !c.winScreen;
    levelWon = c.winScreen;
    pointAt(c.pointerX, c.pointerY, c.outside);
    recordDrawing();
    tick();

    const std::vector<DrawItem> label =
        drawnTexts(c.winScreen ? "Click HERE to return to the Main Menu." : "Back to Menu");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(describe(label[0].color), describe(c.green ? green : black));
    // The pause screen's credits, drawn after the button, are black again.
    for (const char* after : {"Programmer: Dorwick", "Graphics: Fenmaril and Dorwick"}) {
        for (const DrawItem& item : drawnTexts(after)) {
            EXPECT_EQ(describe(item.color), describe(black)) << after;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonLabel,
    ::testing::Values(ButtonCase{"BackToMenuTopLeftCorner", false, 160, 70, false, true},
                      ButtonCase{"BackToMenuLastPixel", false, 309, 95, false, true},
                      ButtonCase{"BackToMenuLeftOfIt", false, 159, 80, false, false},
                      ButtonCase{"BackToMenuAboveIt", false, 200, 69, false, false},
                      ButtonCase{"BackToMenuRightEdge", false, 310, 80, false, false},
                      ButtonCase{"BackToMenuBottomEdge", false, 200, 96, false, false},
                      ButtonCase{"BackToMenuPointerOutside", false, 200, 80, true, false},
                      ButtonCase{"ReturnLineFrameCorner", true, 406, 430, false, true},
                      ButtonCase{"ReturnLineLastPixel", true, 791, 454, false, true},
                      ButtonCase{"ReturnLineLeftOfIt", true, 405, 440, false, false},
                      ButtonCase{"ReturnLineRightEdge", true, 792, 440, false, false},
                      ButtonCase{"ReturnLineBottomEdge", true, 600, 455, false, false},
                      ButtonCase{"ReturnLinePointerOutside", true, 600, 440, true, false}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// The click at the pointer a poll saw (a pointer outside the window leaves no click: the
// mouse poll's table).
struct ClickCase {
    const char* name;
    bool titleScreen, won, paused;
    int pointerX, pointerY;
    bool toTitle;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class Click : public ::testing::TestWithParam<ClickCase> {};

TEST_P(Click, ReturnsToTitleOnlyFromAShownButton) {
    const ClickCase& c = GetParam();
    resetHarness();
    onTitleScreen = c.titleScreen;
    levelWon = c.won;
    paused = c.paused;
    // The pointer record elsewhere: only the pointer the click carries counts.
    pointAt(c.pointerX + 300, c.pointerY + 200);
    // The demo mid-way through a pause, so a reset shows in every one of its values.
    demoState = 3;
    demoX = 500;
    demoY = 123;
    demoWaiting = true;
    demoWaitStart = 4321;

    EXPECT_EQ(handleMouseClick(c.pointerX, c.pointerY), c.toTitle);
    EXPECT_EQ(onTitleScreen, c.titleScreen) << "the return waits for the next tick";
    EXPECT_EQ(paused, c.paused) << "the return waits for the next tick";
    serveGameActions();

    EXPECT_EQ(levelWon, c.won) << "the click never touches the win flag";
    if (c.toTitle) {
        EXPECT_TRUE(onTitleScreen);
        EXPECT_FALSE(paused);
        EXPECT_EQ(demoState, 0);
        EXPECT_EQ(demoX, -60);
        EXPECT_EQ(demoY, 570);
        EXPECT_FALSE(demoWaiting);
        EXPECT_EQ(demoWaitStart, 0);
    } else {
        EXPECT_EQ(onTitleScreen, c.titleScreen);
        EXPECT_EQ(paused, c.paused);
        EXPECT_EQ(demoState, 3);
        EXPECT_EQ(demoX, 500);
        EXPECT_EQ(demoY, 123);
        EXPECT_TRUE(demoWaiting);
        EXPECT_EQ(demoWaitStart, 4321);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Click,
    ::testing::Values(
        // The win screen: the click area (420..780 x 430..455) is narrower than the frame.
        ClickCase{"WinFrameEndHoversOnly", false, true, false, 410, 440, false},
        ClickCase{"WinClickAreaCorner", false, true, false, 420, 430, true},
        ClickCase{"WinClickAreaLastPixel", false, true, false, 779, 454, true},
        ClickCase{"WinClickAreaRightEdge", false, true, false, 780, 440, false},
        ClickCase{"WinClickAreaBottomEdge", false, true, false, 600, 455, false},
        ClickCase{"TitleAfterWin", true, true, false, 600, 440, false},
        ClickCase{"PlayNotWon", false, false, false, 600, 440, false},
        // "Back to Menu" (160..310 x 70..96) only while paused.
        ClickCase{"MenuButtonNotPaused", false, false, false, 200, 80, false},
        ClickCase{"MenuButtonPaused", false, false, true, 200, 80, true},
        ClickCase{"MenuButtonOverWinScreen", false, true, true, 160, 70, true},
        ClickCase{"MenuButtonRightEdge", false, false, true, 310, 80, false},
        ClickCase{"ReturnLineUnderPause", false, true, true, 600, 440, false}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

} // namespace
