// Notices: drawn last in the tick on a strip at the bottom left, clear of the title
// screen's panel and of every button, for about four seconds.
#include "common/state.h"
#include "game/notices.h"
#include "support/harness.h"
#include "ui/draw.h"
#include "ui/notice.h"
#include "world/play_state.h"

#include <SFML/Graphics/Rect.hpp>
#include <gtest/gtest.h>

namespace {

// The notice's strip among the recorded drawing: the last rectangle before the last text.
sf::FloatRect stripOf(const std::vector<DrawItem>& items) {
    for (std::size_t i = items.size(); i-- > 0;) {
        if (items[i].kind == DrawRect) {
            return sf::FloatRect(items[i].x, items[i].y, items[i].width, items[i].height);
        }
    }
    return {};
}

TEST(Notice, ShowsLastForFourSecondsBelowThePanelsAndButtons) {
    // What a notice must leave visible: the title and pause panels with their buttons, and
    // the win screen's panel with its link.
    const sf::FloatRect keptClear[] = {{150, 60, 900, 500}, {250, 200, 700, 280}};
    for (const bool onTitle : {true, false}) {
        SCOPED_TRACE(onTitle ? "title screen" : "pause screen");
        playOn({{20, 3, "S"}, {21, 0, std::string(40, '#')}});
        if (onTitle) {
            onTitleScreen = true;
        } else {
            paused = true;
        }
        const std::string said =
            "Reloaded a level with a rather long name, as players name them.png";
        showNotice(said);
        recordDrawing();
        tick();
        ASSERT_FALSE(drawnItems.empty());
        EXPECT_EQ(drawnItems.back().kind, DrawText);
        EXPECT_EQ(drawnItems.back().text.toAnsiString(), said) << "drawn last";
        const sf::FloatRect strip = stripOf(drawnItems);
        EXPECT_GT(strip.width, 100.f);
        EXPECT_LE(strip.left + strip.width, 1200.f);
        EXPECT_EQ(strip.top + strip.height, 660.f);
        for (const sf::FloatRect& panel : keptClear) {
            EXPECT_FALSE(strip.intersects(panel));
        }

        // About four seconds of ticks, then gone.
        ticks(noticeTicks - 2);
        recordDrawing();
        tick();
        EXPECT_EQ(drawnItems.back().text.toAnsiString(), said);
        recordDrawing();
        tick();
        for (const DrawItem& item : drawnItems) {
            EXPECT_NE(item.text.toAnsiString(), said) << "still shown";
        }
    }
}

} // namespace

namespace {

TEST(PlayClockShown, TopRightInPlayWithTheReplayMarkToItsLeftAndNotOnTheTitle) {
    playOn({{20, 3, "S"}, {21, 0, std::string(40, '#')}});
    timerShown = true;
    replayMarkShown = true;
    ticks(29);
    recordDrawing();
    tick(); // the 30th tick of play: 1.02 s
    const DrawItem* clock = nullptr;
    const DrawItem* mark = nullptr;
    for (const DrawItem& item : drawnItems) {
        if (item.kind == DrawText && item.text.toAnsiString() == "1.02") {
            clock = &item;
        }
        if (item.kind == DrawText && item.text.toAnsiString().rfind("Replay", 0) == 0) {
            mark = &item;
        }
    }
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->x, 1190.f);
    EXPECT_EQ(clock->alignment, AlignRight);
    ASSERT_NE(mark, nullptr);
    EXPECT_LT(mark->x, clock->x - 40.f) << "the mark stands left of the clock";

    onTitleScreen = true;
    recordDrawing();
    tick();
    for (const DrawItem& item : drawnItems) {
        EXPECT_NE(item.text.toAnsiString(), "1.02") << "no clock on the title screen";
    }
    timerShown = false;
    replayMarkShown = false;
}

} // namespace
