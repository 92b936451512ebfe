// Notices, the play clock and the replay mark: small text on a translucent strip, kept clear of
// the title screen's panel and of every button.
#include "ui/notice.h"

#include "common/state.h"
#include "ui/draw.h"
#include "ui/replay_controls.h"
#include "world/play_state.h"

#include <cstdio>
#include <ostream>

std::string noticeText;
int noticeTicksLeft = 0;
bool replayMarkShown = false;
int replayMarkMs = 0;
bool timerShown = false;

constexpr unsigned noticeTextSize = 16;
// The strip runs along the window's bottom edge, below the title panel and the buttons.
constexpr int stripHeight = 24;

void showNotice(const std::string& text) {
    noticeText = text;
    noticeTicksLeft = noticeTicks;
}

void clearNotices() {
    noticeText.clear();
    noticeTicksLeft = 0;
    replayMarkShown = false;
    replayMarkMs = 0;
}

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

// The goal had been reached at the last tick: the goal's line is said once.
static bool wonLastTick = false;

void sayGoalTime(std::ostream& out) {
    if (timerShown && levelWon && !wonLastTick && !onTitleScreen) {
        out << "kelvane: " << goalTimeLine(playTicks, playDamages) << "\n" << std::flush;
    }
    wonLastTick = levelWon;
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
    std::snprintf(time, sizeof time, "Replay %d:%02d%s%s", replayMarkMs / 60000,
                  replayMarkMs / 1000 % 60, *speed != '\0' ? " " : "", speed);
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
    const int noticeBottom = replayMarkShown ? windowHeight - replayBarHeight : windowHeight;
    if (replayMarkShown) {
        drawReplayBar(replayMarkMs / tickSlotMs);
        drawReplayMark(right);
    }
    if (noticeTicksLeft > 0) {
        Label line(noticeText, 0, 0);
        drawStrip(line, 10, noticeBottom - stripHeight, AlignLeft);
        if (--noticeTicksLeft == 0) {
            noticeText.clear();
        }
    }
}
