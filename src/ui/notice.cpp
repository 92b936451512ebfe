// Notices, the play clock and the replay mark: small text on a translucent strip, kept clear of
// the title screen's panel and of every button.
#include "ui/notice.h"

#include "common/state.h"
#include "game/notices.h"
#include "ui/draw.h"
#include "ui/replay_controls.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <cstdio>
#include <ostream>

bool timerShown = false;

constexpr unsigned noticeTextSize = 16;
// The strip runs along the window's bottom edge, below the title panel and the buttons.
constexpr int stripHeight = 24;

// The text's width: measured with the font in a window; with none (nothing is shown, and
// glyphs would need a display) a fair guess for the font's letters.
static int textWidth(const Label& label) {
    if (window == nullptr) {
        return static_cast<int>(label.text.getString().getSize() * noticeTextSize / 2);
    }
    return static_cast<int>(label.text.getLocalBounds().width);
}

std::string playClockText(int ticks) {
    const long ms = long(ticks) * tickSlotMs;
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%02ld", ms / 1000, ms / 10 % 100);
    return text;
}

std::string goalTimeLine(int ticks, int damages) {
    return "time " + playClockText(ticks) + " s (" + std::to_string(ticks) + " ticks), " +
           std::to_string(damages) + (damages == 1 ? " damage" : " damages");
}

void sayGoalTime(std::ostream& out) {
    if (timerShown && tickHad(EventGoal)) {
        out << "kelvane: " << goalTimeLine(playTicks, playDamages) << "\n" << std::flush;
    }
}

// A line on its strip, the strip as wide as the text with a margin either side; returns the
// strip's width.
static int drawStrip(Label& label, int x, int y, int align) {
    label.text.setCharacterSize(noticeTextSize);
    label.alignment = align;
    const int width = textWidth(label) + 16;
    const int left = align == AlignRight ? x - width + 8 : x - 8;
    drawColor = sf::Color(0, 0, 0, 150);
    fillRect(left, y, width, stripHeight);
    label.color = sf::Color(255, 255, 255, 255);
    label.drawAt(x, y + 2);
    return width;
}

static void drawReplayMark(int right) {
    char time[48];
    const char* speed = replaySpeedText();
    const int ms = replayMarkShownMs;
    std::snprintf(time, sizeof time, "Replay %d:%02d%s%s", ms / 60000, ms / 1000 % 60,
                  *speed != '\0' ? " " : "", speed);
    Label mark(time, 0, 0);
    drawStrip(mark, right, 4, AlignRight);
}

void drawNotices() {
    // The play clock in the top-right corner, the replay's mark to its left; a replay's bar
    // runs along the bottom edge, and a notice stands on it.
    int right = windowWidth - 10;
    if (timerShown && !onTitleScreen) {
        Label clock(playClockText(playTicks), 0, 0);
        right -= drawStrip(clock, right, 4, AlignRight) + 4;
    }
    const bool marked = replayMarkShownMs >= 0;
    const int noticeBottom = marked ? windowHeight - replayBarHeight : windowHeight;
    if (marked) {
        drawReplayBar(replayMarkShownMs / tickSlotMs);
        drawReplayMark(right);
    }
    if (!noticeShown.empty()) {
        Label line(noticeShown, 0, 0);
        drawStrip(line, 10, noticeBottom - stripHeight, AlignLeft);
    }
}
