// Drawing the editor. Only the columns in view are read, a tile at a time from the picture
// being edited, so the widest level draws as fast as the smallest; the marks come from the live
// findings of the same columns.
#include "ui/edit/edit_draw.h"

#include "resources/textures.h"
#include "ui/draw.h"
#include "ui/edit/editor.h"
#include "world/level.h"
#include "world/live_check.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The findings on the picture as it was at change checkedAt (see editChanges), the colours' lines
// they leave out, and the status line's words on them.
std::uint64_t checkedAt = ~std::uint64_t{0};
LevelCheck check;
std::size_t leftOut = 0;
std::string findings;

const sf::Color barFill(45, 45, 50);
const sf::Color gridLine(0, 0, 0, 28);
const sf::Color goalFill(0, 255, 0, 170);
const sf::Color patrolLine(255, 0, 0, 200);
const sf::Color ignoredTrack(255, 0, 0, 60);
const sf::Color extraStart(0, 0, 255, 150);
const sf::Color problemMark(255, 0, 255);
const sf::Color textColour(235, 235, 235);
constexpr unsigned statusTextSize = 16;
// The height of a line of a question's 18-pixel text.
constexpr int questionLineStep = 24;

// The window x of a column's left edge.
int xOf(int column) {
    return column * tileSize - editScrollX;
}

// A frame `thickness` pixels wide inside the rectangle.
void frame(int x, int y, int width, int height, int thickness, sf::Color colour) {
    drawColor = colour;
    fillRect(x, y, width, thickness);
    fillRect(x, y + height - thickness, width, thickness);
    fillRect(x, y, thickness, height);
    fillRect(x + width - thickness, y, thickness, height);
}

void text(const std::string& words, int x, int y, sf::Color colour) {
    Label line(words, 0, 0);
    line.text.setCharacterSize(statusTextSize);
    line.alignment = AlignLeft;
    line.color = colour;
    line.drawAt(x, y);
}

void drawBackground() {
    // The background repeats every window width, as it does in play.
    const int r = -(editScrollX % windowWidth);
    drawSprite("background", r, 0);
    drawSprite("background", r + windowWidth, 0);
}

bool isTrack(int column, int row) {
    return column >= 0 && column < editColumns() - 1 && pickTile({column, row}) == BlueprintTrack;
}

// A row's tracks in view: a thin line along each patrol, and its spike ball at the left end,
// where every restart puts it. The last column's track pixel is no track: play ignores it.
void drawTracks(int row, int first, int last) {
    const int y = row * tileSize;
    int column = first;
    while (column <= last) {
        if (!isTrack(column, row)) {
            ++column;
            continue;
        }
        const bool leftEndShows = !isTrack(column - 1, row);
        int end = column;
        while (end + 1 <= last + 1 && isTrack(end + 1, row)) {
            ++end;
        }
        // A patrol coming in from the left of the view is drawn from the view's edge.
        const int from = leftEndShows ? xOf(column) + tileSize / 2 : xOf(column);
        drawColor = patrolLine;
        fillRect(from, y + tileSize / 2 - 1, xOf(end) + tileSize / 2 - from, 3);
        if (leftEndShows) {
            drawSprite("enemy", xOf(column), y);
        }
        column = end + 1;
    }
}

void drawTile(BlueprintTile tile, int column, int row, const LevelSummary& summary) {
    const int x = xOf(column);
    const int y = row * tileSize;
    switch (tile) {
    case BlueprintWall:
        drawSprite("wall", x, y);
        break;
    case BlueprintBlock:
        drawSprite("block", x, y);
        break;
    case BlueprintGoal:
        drawColor = goalFill;
        fillRect(x, y, tileSize, tileSize);
        break;
    case BlueprintTrack:
        if (column == summary.columns - 1) {
            drawColor = ignoredTrack;
            fillRect(x, y, tileSize, tileSize);
        }
        break;
    case BlueprintStart:
        // The start that counts shows the bot standing there; another is only a blue tile.
        if (column == summary.startColumn && row == summary.startRow) {
            // Opaque whatever a test-play's damage left on the picture.
            tintSprite("player right", 255, 255);
            drawSprite("player right", x, y - tileSize);
        } else {
            drawColor = extraStart;
            fillRect(x, y, tileSize, tileSize);
        }
        break;
    default:
        break;
    }
}

void drawGrid(int first, int last, int rows) {
    drawColor = gridLine;
    for (int column = first; column <= last + 1; ++column) {
        fillRect(xOf(column), 0, 1, rows * tileSize);
    }
    for (int row = 0; row <= rows; ++row) {
        fillRect(0, row * tileSize, windowWidth, 1);
    }
}

void drawLevel(const LevelSummary& summary) {
    drawBackground();
    const int columns = editColumns();
    const int rows = std::min<int>(levelRows, static_cast<int>(editPicture.height));
    const int first = std::max(0, editScrollX / tileSize);
    const int last = std::min(columns - 1, (editScrollX + windowWidth - 1) / tileSize);
    for (int row = 0; row < rows; ++row) {
        drawTracks(row, first, last);
        for (int column = first; column <= last; ++column) {
            drawTile(pickTile({column, row}), column, row, summary);
        }
    }
    drawGrid(first, last, rows);
    // Rows the picture lacks, and the space past its last column, are no part of the level.
    drawColor = sf::Color(0, 0, 0, 140);
    fillRect(0, rows * tileSize, windowWidth, (levelRows - rows) * tileSize);
    const int end = xOf(columns);
    if (end < windowWidth) {
        fillRect(end, 0, windowWidth - end, rows * tileSize);
    }
    for (const LiveMark& mark : liveMarks(first, last)) {
        frame(xOf(mark.column), mark.row * tileSize, tileSize, tileSize, 2, problemMark);
    }
}

// The pointer's tile, and a Shift-drag's rectangle in the colour it will be filled with.
void drawPointer() {
    if (editRectangleShown) {
        const int left = std::min(editRectangleFrom.column, editRectangleTo.column);
        const int right = std::max(editRectangleFrom.column, editRectangleTo.column);
        const int top = std::min(editRectangleFrom.row, editRectangleTo.row);
        const int bottom = std::max(editRectangleFrom.row, editRectangleTo.row);
        sf::Color colour = colorOfTile(editRectangleTile);
        colour.a = 90;
        drawColor = colour;
        fillRect(xOf(left), top * tileSize, (right - left + 1) * tileSize,
                 (bottom - top + 1) * tileSize);
        frame(xOf(left), top * tileSize, (right - left + 1) * tileSize,
              (bottom - top + 1) * tileSize, 2, sf::Color::White);
        return;
    }
    if (editPointerInside && editPointerY >= 0 && editPointerY < windowHeight) {
        const TilePlace place = tileUnder(editPointerX, editPointerY);
        frame(xOf(place.column), place.row * tileSize, tileSize, tileSize, 2,
              sf::Color(255, 255, 255, 200));
    }
}

// A swatch: the tile as the level shows it, on white.
void drawSwatch(int index) {
    const int x = paletteLeft + index * paletteStep;
    const int y = paletteTop;
    // A grey edge, so the empty tile's white swatch reads as a swatch.
    drawColor = sf::Color(120, 120, 120);
    fillRect(x - 1, y - 1, swatchSize + 2, swatchSize + 2);
    drawColor = sf::Color::White;
    fillRect(x, y, swatchSize, swatchSize);
    const int inner = (swatchSize - tileSize) / 2;
    switch (paletteTiles[index]) {
    case BlueprintWall:
        drawSprite("wall", x + inner, y + inner);
        break;
    case BlueprintBlock:
        drawSprite("block", x + inner, y + inner);
        break;
    case BlueprintTrack:
        drawSprite("enemy", x + inner, y + inner);
        break;
    default:
        drawColor =
            paletteTiles[index] == BlueprintGoal ? goalFill : colorOfTile(paletteTiles[index]);
        fillRect(x + inner, y + inner, tileSize, tileSize);
        break;
    }
    if (paletteTiles[index] == chosenTile) {
        frame(x - 3, y - 3, swatchSize + 6, swatchSize + 6, 3, sf::Color(255, 220, 0));
    }
    // The key's number in the swatch's corner, on a dark patch the frame never covers.
    drawColor = sf::Color(0, 0, 0, 170);
    fillRect(x + swatchSize - 11, y + swatchSize - 14, 11, 14);
    Label key(std::to_string(index + 1), 0, 0);
    key.text.setCharacterSize(12);
    key.alignment = AlignLeft;
    key.color = sf::Color::White;
    key.drawAt(x + swatchSize - 9, y + swatchSize - 15);
}

std::string tileName(BlueprintTile tile) {
    switch (tile) {
    case BlueprintWall:
        return "wall";
    case BlueprintGoal:
        return "goal";
    case BlueprintBlock:
        return "crate";
    case BlueprintTrack:
        return "spike-ball track";
    case BlueprintStart:
        return "start";
    default:
        return "empty";
    }
}

std::string positionText(const LevelSummary& summary) {
    std::string words = "Painting: " + tileName(chosenTile) +
                        "   Width: " + std::to_string(summary.columns) + " columns";
    if (editPointerInside && editPointerY >= 0 && editPointerY < windowHeight) {
        const TilePlace place = tileUnder(editPointerX, editPointerY);
        words += "   Column " + std::to_string(place.column) + ", row " + std::to_string(place.row);
    }
    if (editUnsaved()) {
        words += "   (unsaved)";
    }
    if (editHistoryTrimmed) {
        words += "   Undo history full: the oldest steps were let go";
    }
    return words;
}

void drawBar(const LevelCheck& check) {
    drawColor = barFill;
    fillRect(0, windowHeight, windowWidth, editBarHeight);
    for (int i = 0; i < paletteSize; ++i) {
        drawSwatch(i);
    }
    const int x = paletteLeft + paletteSize * paletteStep + 10;
    text(positionText(check.summary), x, windowHeight + 8, textColour);
    Label keys("Tab: test-play   Ctrl+S: save", 0, 0);
    keys.text.setCharacterSize(statusTextSize);
    keys.alignment = AlignRight;
    keys.color = sf::Color(150, 150, 150);
    keys.drawAt(windowWidth - 10, windowHeight + 8);
    if (!editNotice.empty()) {
        text(editNotice, x, windowHeight + 32, sf::Color(255, 220, 0));
    } else {
        text(findings.empty() ? "No problems: the level can be played" : findings, x,
             windowHeight + 32,
             findings.empty() ? sf::Color(140, 230, 140) : sf::Color(255, 140, 255));
    }
}

// A question waits: a panel over the level, as the pause panel stands over play, a line of it
// for each line of the question, each centred.
void drawQuestion() {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = editQuestion.find('\n', from)) != std::string::npos;
         from = end + 1) {
        lines.push_back(editQuestion.substr(from, end - from));
    }
    lines.push_back(editQuestion.substr(from));
    const int extra = static_cast<int>(lines.size() - 1) * questionLineStep;
    drawColor = sf::Color(60, 60, 60, 235);
    fillRect(200, 240, 800, 110 + extra);
    drawColor = sf::Color(0, 0, 0, 255);
    drawOutline(200, 240, 800.f, 110.f + extra);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Label line(lines[i], 600, 260 + static_cast<int>(i) * questionLineStep);
        line.text.setCharacterSize(18);
        line.color = textColour;
        line.drawAt(-1, 0);
    }
    Label keys(editAnswerKeys(), 600, 305 + extra);
    keys.text.setCharacterSize(18);
    keys.color = sf::Color(255, 220, 0);
    keys.drawAt(-1, 0);
}

} // namespace

std::string findingsText(const LevelCheck& check, std::size_t leftOut) {
    if (check.problems.empty()) {
        return "";
    }
    std::string words = check.problems.front().text;
    const std::size_t more = check.problems.size() - 1 + leftOut;
    if (more > 0) {
        words += "   (and " + std::to_string(more) + " more)";
    }
    return words;
}

void drawEditor() {
    // The findings are worked out again only when the picture has changed, and with a few
    // colours worded: a picture painted elsewhere may hold millions of shades.
    if (checkedAt != editChanges) {
        checkedAt = editChanges;
        check = liveCheck(shownProblemLimit, leftOut);
        findings = findingsText(check, leftOut);
    }
    drawLevel(check.summary);
    drawPointer();
    drawBar(check);
    if (!editQuestion.empty()) {
        drawQuestion();
    }
}

void drawTestPlayBar() {
    drawColor = barFill;
    fillRect(0, windowHeight, windowWidth, editBarHeight);
    text("Test-play: the game's keys play. Tab, the goal or \"Back to Menu\" return to the editor.",
         paletteLeft, windowHeight + 20, textColour);
}
