// The window's picture at rest: after each pass's ticks it is drawn only when it would differ
// from the one the window shows, or the window has lost that one.
#include "app/loop/shown_picture.h"
#include "app/platform/window.h"
#include "common/state.h"
#include "support/harness.h"
#include "ui/frame.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One pass of the main loop: a tick, then the picture if it changed. Whether it drew.
bool passDrew() {
    tick();
    const std::size_t before = drawnItems.size();
    const bool drew = drawChangedPicture();
    EXPECT_EQ(drew, drawnItems.size() > before) << "the answer and the drawing disagree";
    return drew;
}

// Where "Back to Menu" lights up, and a place on the pause panel where nothing does.
constexpr int buttonX = 235, buttonY = 83;
constexpr int panelX = 600, panelY = 300;

TEST(ShownPicture, APausedGameDrawsOnlyWhatChanges) {
    resetHarness();
    loadLevelFromRows(rowsOnFloor("       S", "########################################"));
    startPlay();
    recordDrawing();
    headlessDrawing = false;
    mouseState.x = panelX;
    mouseState.y = panelY;
    ticks(20); // past the Escape guard of the start
    pressKey(sf::Keyboard::Escape);
    releaseKey(sf::Keyboard::Escape);
    ASSERT_TRUE(passDrew()) << "the pause screen was not drawn";
    ASSERT_TRUE(paused);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(passDrew()) << "paused tick " << i << " drew the same picture again";
    }

    mouseState.x = buttonX;
    mouseState.y = buttonY;
    const std::size_t before = drawnItems.size();
    EXPECT_TRUE(passDrew()) << "the hover over \"Back to Menu\" was not drawn";
    bool lit = false;
    for (std::size_t i = before; i < drawnItems.size(); ++i) {
        lit = lit || (drawnItems[i].text == "Back to Menu" &&
                      drawnItems[i].color == sf::Color(0, 200, 0, 255));
    }
    EXPECT_TRUE(lit) << "the picture drawn is not the lit button's";
    EXPECT_FALSE(passDrew());

    // A window uncovered, resized or made again shows nothing of the game until it draws.
    windowPictureLost = true;
    EXPECT_TRUE(passDrew()) << "a window that lost its picture was not drawn again";
    EXPECT_FALSE(passDrew());

    ticks(20);
    pressKey(sf::Keyboard::Escape);
    releaseKey(sf::Keyboard::Escape);
    EXPECT_TRUE(passDrew()) << "the resumed play field was not drawn";
    EXPECT_FALSE(paused);
}

// Over many passes the window always shows the picture a full drawing would give now: what
// was left undrawn was the same, on the title screen's demo (which rests between its steps)
// and in play with the bot running past moving spike balls.
void expectWindowKeepsUp(int passes) {
    std::vector<DrawItem> shown;
    int drawn = 0;
    for (int i = 0; i < passes; ++i) {
        const std::size_t before = drawnItems.size();
        if (passDrew()) {
            shown.assign(drawnItems.begin() + static_cast<long>(before), drawnItems.end());
            ++drawn;
        }
        const std::size_t now = drawnItems.size();
        drawFrame();
        const std::vector<DrawItem> full(drawnItems.begin() + static_cast<long>(now),
                                         drawnItems.end());
        drawnItems.resize(now);
        ASSERT_TRUE(std::equal(full.begin(), full.end(), shown.begin(), shown.end(), sameDrawItem))
            << "after pass " << i << " the window shows an older picture";
    }
    EXPECT_GT(drawn, passes / 2) << "a moving picture was left undrawn";
}

TEST(ShownPicture, TheWindowShowsTheCurrentPictureWhileThingsMove) {
    resetHarness();
    recordDrawing();
    headlessDrawing = false;
    expectWindowKeepsUp(3000);

    resetHarness();
    loadLevelFromRows({"",  "",
                       "",  "",
                       "",  "",
                       "",  "",
                       "",  "",
                       "",  "",
                       "",  "",
                       "",  "",
                       "",  "",
                       "",  "      RRRRRRRRRR",
                       "S", "##########################################"});
    startPlay();
    recordDrawing();
    headlessDrawing = false;
    pressKey(sf::Keyboard::D);
    expectWindowKeepsUp(200);
}

} // namespace
