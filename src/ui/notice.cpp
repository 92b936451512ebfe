// Notices and the replay mark: small text on a translucent strip, kept clear of the title
// screen's panel and of every button.
#include "ui/notice.h"

#include "common/state.h"
#include "ui/draw.h"
#include "ui/replay_controls.h"

#include <cstdio>

std::string noticeText;
int noticeTicksLeft = 0;
bool replayMarkShown = false;
int replayMarkMs = 0;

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

// A line on its strip, the strip as wide as the text with a margin either side.
static void drawStrip(Label& label, int x, int y, int align) {
    label.text.setCharacterSize(noticeTextSize);
    label.alignment = align;
    const int width = textWidth(label) + 16;
    const int left = align == AlignRight ? x - width + 8 : x - 8;
    drawColor = sf::Color(0, 0, 0, 150);
    fillRect(left, y, width, stripHeight);
    label.color = sf::Color(255, 255, 255, 255);
    label.drawAt(x, y + 2);
}

static void drawReplayMark() {
    char time[48];
    const char* speed = replaySpeedText();
    std::snprintf(time, sizeof time, "Replay %d:%02d%s%s", replayMarkMs / 60000,
                  replayMarkMs / 1000 % 60, *speed != '\0' ? " " : "", speed);
    Label mark(time, 0, 0);
    drawStrip(mark, windowWidth - 10, 4, AlignRight);
}

void drawNotices() {
    // A replay's bar runs along the bottom edge: a notice stands on it.
    const int noticeBottom = replayMarkShown ? windowHeight - replayBarHeight : windowHeight;
    if (replayMarkShown) {
        drawReplayBar(replayMarkMs / tickSlotMs);
        drawReplayMark();
    }
    if (noticeTicksLeft > 0) {
        Label line(noticeText, 0, 0);
        drawStrip(line, 10, noticeBottom - stripHeight, AlignLeft);
        if (--noticeTicksLeft == 0) {
            noticeText.clear();
        }
    }
}
