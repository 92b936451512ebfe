// The editor's rules: keys choose tiles, scroll, undo and ask for test-play; the left button
// paints and the right erases along the pointer's way; Shift makes a drag a rectangle; the
// middle button picks or drags the view. Each stroke is one step of the edit history.
#include "ui/edit/editor.h"

#include "world/level.h"
#include "world/level_check.h"
#include "world/live_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The editor's state is shared through these globals: the key, button and pointer handlers write
// them, and the drawing and the session read them between ticks.
bool testPlaying = false;
EditRequest editRequest = NoEditRequest;
int requestedColumn = 0;
int editScrollX = 0;
BlueprintTile chosenTile = BlueprintWall;
int editPointerX = 0;
int editPointerY = 0;
bool editPointerInside = false;
std::string editNotice;
int editNoticeTicks = 0;
std::string editQuestion;
std::vector<EditAnswer> editAnswers;
bool editRectangleShown = false;
TilePlace editRectangleFrom;
TilePlace editRectangleTo;
BlueprintTile editRectangleTile = BlueprintWall;

// The order matches both paletteIndexOfKey (key 1 gives index 0) and swatchAt (swatch i lies at
// paletteLeft + i * paletteStep), so a key and its swatch choose the same tile.
const BlueprintTile paletteTiles[paletteSize] = {BlueprintWall,  BlueprintGoal,  BlueprintBlock,
                                                 BlueprintTrack, BlueprintStart, BlueprintEmpty};

namespace {

// What a held button is doing.
enum Drag { NoDrag, Stroke, Rectangle, MiddlePress, ViewDrag };

// Only one drag runs at a time: a press while any drag is under way is ignored, and only the
// release of dragButton ends it.
Drag drag = NoDrag;
sf::Mouse::Button dragButton = sf::Mouse::Left;
BlueprintTile strokeTile = BlueprintWall;
// The tile a stroke last reached, so the next pointer move paints a line from it and fills the
// tiles a fast move skips.
TilePlace lastPlace;
// Where the press went down and the scroll at that moment; a view drag scrolls by the pointer's
// offset from here, not by each move's step.
int pressX = 0;
int pressY = 0;
int scrollAtPress = 0;
bool scrollLeftHeld = false;
bool scrollRightHeld = false;

// A notice lasts about four seconds, as the game's do.
constexpr int editNoticeLength = 118;

// Clamps to 0 through editScrollLimit(); a level narrower than the window has limit 0, so every x
// gives 0.
void scrollTo(int x) {
    editScrollX = std::max(0, std::min(x, editScrollLimit()));
}

bool onLevel(int y) {
    return y >= 0 && y < windowHeight;
}

// A stroke's edit step was begun by editButtonPressed and is closed here; a rectangle is dropped
// unpainted, because only editButtonReleased paints it.
void endDrag() {
    if (drag == Stroke) {
        endEditStep();
    }
    drag = NoDrag;
    editRectangleShown = false;
}

// The palette swatch under (x, y), or -1.
int swatchAt(int x, int y) {
    // With left 10, step 50 and size 40, swatch 0 spans x 10 to 49 and swatch 1 spans 60 to 99; x
    // = 55 falls in the gap and gives -1.
    for (int i = 0; i < paletteSize; ++i) {
        const int left = paletteLeft + i * paletteStep;
        if (x >= left && x < left + swatchSize && y >= paletteTop && y < paletteTop + swatchSize) {
            return i;
        }
    }
    return -1;
}

void pickUnderPointer() {
    if (!editPointerInside || !onLevel(editPointerY)) {
        return;
    }
    chosenTile = pickTile(tileUnder(editPointerX, editPointerY));
}

void snapUnderPointer() {
    if (!editPointerInside || !onLevel(editPointerY)) {
        return;
    }
    const TilePlace place = tileUnder(editPointerX, editPointerY);
    // The tile whose colour the level pixel under the pointer is near; when none is near, nothing
    // is painted and only the notice shows.
    const BlueprintTile meant = nearTileOf(editPixelAt(place.column, place.row));
    if (meant == BlueprintEmpty) {
        showEditNotice("No near colour under the pointer");
        return;
    }
    paintTile(place, meant);
}

void changeColumns(bool insert) {
    if (!editPointerInside || !onLevel(editPointerY)) {
        return;
    }
    const int column = tileUnder(editPointerX, editPointerY).column;
    const bool done = insert ? insertColumn(column) : deleteColumn(column);
    if (!done) {
        showEditNotice(insert ? "No column inserted: the level is as large as the game reads"
                              : "No column deleted: a level keeps at least one");
    }
    // The level's width may have changed, so the scroll is clamped again to the new limit.
    scrollTo(editScrollX);
}

void undoOrRedo(bool redo) {
    const bool done = redo ? redoEdit() : undoEdit();
    if (!done) {
        showEditNotice(redo ? "Nothing to redo" : "Nothing to undo");
    }
    // Undo or redo can change the width too, so the scroll is clamped again.
    scrollTo(editScrollX);
}

// The answer the key gives, if any: the question goes first, so an answer may ask another.
void answer(sf::Keyboard::Key key) {
    for (const EditAnswer& choice : editAnswers) {
        if (std::find(choice.keys.begin(), choice.keys.end(), key) != choice.keys.end()) {
            // The answer's action is copied out before the answers are cleared, which destroys
            // `choice`; because the clearing comes first, a question asked by the action survives.
            void (*chosen)() = choice.act;
            editQuestion.clear();
            editAnswers.clear();
            if (chosen != nullptr) {
                chosen();
            }
            return;
        }
    }
}

// The number keys 1 to 6, on the row above the letters or on the keypad.
int paletteIndexOfKey(sf::Keyboard::Key key) {
    // This relies on Num1 to Num6 being consecutive in the enum: Num3 gives 2, which is
    // BlueprintBlock.
    if (key >= sf::Keyboard::Num1 && key <= sf::Keyboard::Num6) {
        return key - sf::Keyboard::Num1;
    }
    if (key >= sf::Keyboard::Numpad1 && key <= sf::Keyboard::Numpad6) {
        return key - sf::Keyboard::Numpad1;
    }
    return -1;
}

} // namespace

TilePlace tileUnder(int x, int y) {
    TilePlace place;
    // floor, not truncation, so a point left of the level's edge gives a negative column:
    // editScrollX + x = -1 gives column -1, not 0.
    place.column = static_cast<int>(std::floor(double(editScrollX + x) / tileSize));
    place.row = static_cast<int>(std::floor(double(y) / tileSize));
    return place;
}

int editColumns() {
    return static_cast<int>(editPicture.width);
}

int editScrollLimit() {
    // A level 10 tiles wide that fits inside the window gives a negative difference, which is held
    // at 0.
    return std::max(0, editColumns() * tileSize - windowWidth);
}

void resetEditor() {
    drag = NoDrag;
    scrollLeftHeld = scrollRightHeld = false;
    editRectangleShown = false;
    chosenTile = BlueprintWall;
    editRequest = NoEditRequest;
    testPlaying = false;
    editNotice.clear();
    editNoticeTicks = 0;
    editQuestion.clear();
    editAnswers.clear();
    // The bot where play puts it, 210 pixels from the left edge.
    const LevelSummary summary = liveCheck().summary;
    editScrollX = 0;
    // A negative startColumn means the level has no start, and the view stays at 0; otherwise the
    // result is clamped, so a start near the left edge still gives 0.
    if (summary.startColumn >= 0) {
        scrollTo(summary.startColumn * tileSize - 210);
    }
}

void showEditNotice(const std::string& text) {
    editNotice = text;
    editNoticeTicks = editNoticeLength;
}

void askEditQuestion(const std::string& text, void (*yes)(), void (*no)()) {
    askEditChoice(text, {{{sf::Keyboard::Y, sf::Keyboard::Return}, "Y: yes", yes},
                         {{sf::Keyboard::N, sf::Keyboard::Escape}, "N: no", no}});
}

void askEditChoice(const std::string& text, std::vector<EditAnswer> answers) {
    // Any drag is ended first, so a stroke closes its edit step before the question shuts out all
    // other input.
    endDrag();
    editQuestion = text;
    editAnswers = std::move(answers);
}

std::string editAnswerKeys() {
    std::string keys;
    for (const EditAnswer& choice : editAnswers) {
        if (!choice.words.empty()) {
            keys += (keys.empty() ? "" : "      ") + choice.words;
        }
    }
    return keys;
}

void editKeyPressed(sf::Keyboard::Key key, bool control, bool shift) {
    // While a question waits, every key, Control combinations included, goes only to its answers.
    if (!editQuestion.empty()) {
        answer(key);
        return;
    }
    // With Control held, only Z, Y and S act; the key never reaches the tile choice or the switch.
    if (control) {
        if (key == sf::Keyboard::Z) {
            undoOrRedo(shift);
        } else if (key == sf::Keyboard::Y) {
            undoOrRedo(true);
        } else if (key == sf::Keyboard::S) {
            editRequest = SaveRequest;
        }
        return;
    }
    const int swatch = paletteIndexOfKey(key);
    if (swatch >= 0) {
        chosenTile = paletteTiles[swatch];
    }
    switch (key) {
    case sf::Keyboard::Tab:
        endDrag();
        editRequest = shift ? PlayFromColumn : PlayFromStart;
        requestedColumn = tileUnder(editPointerX, editPointerY).column;
        // The column still comes from the last pointer place; with the pointer outside the
        // picture, Shift+Tab is cancelled rather than sent with a stale column.
        if (shift && !editPointerInside) {
            showEditNotice("Point at the column to play from, then press Shift+Tab");
            editRequest = NoEditRequest;
        }
        break;
    case sf::Keyboard::Left:
    case sf::Keyboard::A:
        scrollLeftHeld = true;
        break;
    case sf::Keyboard::Right:
    case sf::Keyboard::D:
        scrollRightHeld = true;
        break;
    case sf::Keyboard::Home:
        scrollTo(0);
        break;
    case sf::Keyboard::End:
        scrollTo(editScrollLimit());
        break;
    case sf::Keyboard::Insert:
        changeColumns(true);
        break;
    case sf::Keyboard::Delete:
        changeColumns(false);
        break;
    case sf::Keyboard::P:
        pickUnderPointer();
        break;
    case sf::Keyboard::N:
        snapUnderPointer();
        break;
    default:
        break;
    }
}

void editKeyReleased(sf::Keyboard::Key key) {
    if (key == sf::Keyboard::Left || key == sf::Keyboard::A) {
        scrollLeftHeld = false;
    }
    if (key == sf::Keyboard::Right || key == sf::Keyboard::D) {
        scrollRightHeld = false;
    }
}

void editButtonPressed(sf::Mouse::Button button, int x, int y, bool shift) {
    // The pointer is updated first, so its place stays current even when the press is ignored.
    editPointerMoved(x, y);
    if (!editQuestion.empty() || drag != NoDrag) {
        return;
    }
    // Below the level rows lies the bar, where only a left press on a swatch does anything.
    if (!onLevel(y)) {
        const int swatch = swatchAt(x, y);
        if (swatch >= 0 && button == sf::Mouse::Left) {
            chosenTile = paletteTiles[swatch];
        }
        return;
    }
    const TilePlace place = tileUnder(x, y);
    dragButton = button;
    pressX = x;
    pressY = y;
    scrollAtPress = editScrollX;
    if (button == sf::Mouse::Middle) {
        drag = MiddlePress;
        return;
    }
    if (button != sf::Mouse::Left && button != sf::Mouse::Right) {
        return;
    }
    // The right button erases by painting BlueprintEmpty.
    strokeTile = button == sf::Mouse::Left ? chosenTile : BlueprintEmpty;
    lastPlace = place;
    // A Shift press paints nothing until the release; meanwhile the rectangle is only shown.
    if (shift) {
        drag = Rectangle;
        editRectangleShown = true;
        editRectangleFrom = editRectangleTo = place;
        editRectangleTile = strokeTile;
        return;
    }
    drag = Stroke;
    // The first tile is painted at the press, inside a new edit step that endDrag closes, so the
    // whole stroke undoes as one.
    beginEditStep();
    paintTile(place, strokeTile);
}

void editPointerMoved(int x, int y) {
    editPointerX = x;
    editPointerY = y;
    editPointerInside = true;
    // Once the pointer goes more than pickReach pixels from the press on either axis, the middle
    // press becomes a view drag and stays one until released.
    if (drag == MiddlePress &&
        (std::abs(x - pressX) > pickReach || std::abs(y - pressY) > pickReach)) {
        drag = ViewDrag;
    }
    if (drag == ViewDrag) {
        // From a scroll of 200 at the press, dragging 30 pixels right gives scrollTo(170), so the
        // level follows the pointer.
        scrollTo(scrollAtPress - (x - pressX));
        return;
    }
    // A pointer above or below the level keeps painting along its edge row.
    TilePlace place = tileUnder(x, std::max(0, std::min(y, windowHeight - 1)));
    if (drag == Stroke && (place.column != lastPlace.column || place.row != lastPlace.row)) {
        paintLine(lastPlace, place, strokeTile);
        lastPlace = place;
    }
    if (drag == Rectangle) {
        editRectangleTo = place;
    }
}

void editButtonReleased(sf::Mouse::Button button, int x, int y) {
    if (drag == NoDrag || button != dragButton) {
        return;
    }
    // The release point is applied first, so a stroke or rectangle reaches the tile where the
    // button came up.
    editPointerMoved(x, y);
    if (drag == MiddlePress) {
        // A middle press that never passed pickReach picks the tile under the pointer.
        pickUnderPointer();
    } else if (drag == Rectangle) {
        paintRectangle(editRectangleFrom, editRectangleTo, editRectangleTile);
    }
    endDrag();
}

void editPointerLeft() {
    editPointerInside = false;
}

void editWheel(float notches) {
    // Wheel down or towards the player moves on into the level, as a page scrolls down.
    scrollTo(editScrollX - static_cast<int>(std::lround(notches * scrollWheelStep)));
}

void editFocusLost() {
    endDrag();
    scrollLeftHeld = scrollRightHeld = false;
}

void editTick() {
    // With both keys held, or neither, the view stays put.
    if (scrollLeftHeld != scrollRightHeld) {
        scrollTo(editScrollX + (scrollRightHeld ? scrollKeyStep : -scrollKeyStep));
    }
    // The countdown clears the notice on the tick it reaches 0; a count already at 0 is left
    // alone.
    if (editNoticeTicks > 0 && --editNoticeTicks == 0) {
        editNotice.clear();
    }
}
