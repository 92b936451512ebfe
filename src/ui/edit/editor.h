// The level editor's state and rules: the view over the blueprint being edited, the tile in
// hand, the stroke under way, and what each key, button, wheel turn and pointer move does to
// them. What needs the layers above (test-play, saving) is left as a request that the editor's
// session serves between ticks, the way a click on "Back to Menu" leaves the title flag.
#pragma once

#include "common/state.h"
#include "world/blueprint_edit.h"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <string>
#include <vector>

// The bar beneath the level's rows that holds the palette and the status line.
constexpr int editBarHeight = 60;
// The editor's picture: the play field's width, its rows and the bar.
constexpr int editorHeight = windowHeight + editBarHeight;
// A middle press released within this many pixels of where it went down picks; a longer
// move drags the view.
constexpr int pickReach = 4;
// How far the view moves in a tick while a scroll key is held, and for a notch of the wheel.
constexpr int scrollKeyStep = 15;
constexpr int scrollWheelStep = 90;

// The palette in the bar: six swatches, one a tile, in the order of the keys 1 to 6.
constexpr int paletteSize = 6;
constexpr int swatchSize = 40;
constexpr int paletteStep = 50;
constexpr int paletteLeft = 10;
constexpr int paletteTop = windowHeight + (editBarHeight - swatchSize) / 2;
// The palette's tiles: wall, goal, crate, track, start, empty.
extern const BlueprintTile paletteTiles[paletteSize];

// What the editor asks its session for; served between ticks, then back to NoEditRequest.
enum EditRequest {
    NoEditRequest,
    PlayFromStart,  // Tab: test-play the level as it is now
    PlayFromColumn, // Shift+Tab: test-play from the column under the pointer
    StopPlay,       // Tab in test-play: back to the editor
    SaveRequest     // Ctrl+S
};

// A test-play runs in the editor's window (job Edit): the game's rules have the keys.
extern bool testPlaying;
// The request waiting for the session.
extern EditRequest editRequest;
// The column test-play from a column starts in (the pointer's when Shift+Tab was pressed).
extern int requestedColumn;
// The view's left edge, in level pixels: 0 shows the first column.
extern int editScrollX;
// The tile the left button paints.
extern BlueprintTile chosenTile;
// A Shift-drag's rectangle, shown while the button is held, and the tile it will fill with.
extern bool editRectangleShown;
extern TilePlace editRectangleFrom;
extern TilePlace editRectangleTo;
extern BlueprintTile editRectangleTile;
// Where the pointer is, in picture pixels, and whether it is over the picture at all.
extern int editPointerX;
extern int editPointerY;
extern bool editPointerInside;
// The editor's own notice in the status line ("" for none), and the ticks it has left.
extern std::string editNotice;
extern int editNoticeTicks;
// One answer to a question: the keys that give it, its words in the panel's line of keys
// ("" when the question says its keys itself), and what it does (may be null).
struct EditAnswer {
    std::vector<sf::Keyboard::Key> keys;
    std::string words;
    void (*act)() = nullptr;
};
// A question waits (a file changed on disk, unsaved work to reopen, a close); until it is
// answered, nothing else is heard. Its answers, each given by one of its keys.
extern std::string editQuestion;
extern std::vector<EditAnswer> editAnswers;

// Starts the editor's state over on the picture being edited: the view at the level's start
// (its bot in sight), the wall in hand, no stroke, no notice or question.
void resetEditor();
// Shows a notice in the status line for about four seconds.
void showEditNotice(const std::string& text);
// Asks a yes-or-no question: Y or Enter runs `yes`, N or Escape `no` (either may be null).
void askEditQuestion(const std::string& text, void (*yes)(), void (*no)());
// Asks a question with answers of its own, in place of any question waiting.
void askEditChoice(const std::string& text, std::vector<EditAnswer> answers);
// The waiting question's line of keys: its answers' words, spaced apart.
std::string editAnswerKeys();

// The rules, from the input door. `control` and `shift` are whether either key was down.
void editKeyPressed(sf::Keyboard::Key key, bool control, bool shift);
void editKeyReleased(sf::Keyboard::Key key);
void editButtonPressed(sf::Mouse::Button button, int x, int y, bool shift);
void editButtonReleased(sf::Mouse::Button button, int x, int y);
void editPointerMoved(int x, int y);
void editPointerLeft();
void editWheel(float notches);
// The window lost the focus: a stroke or drag under way ends where it is, held keys let go.
void editFocusLost();

// The tile under the picture pixel (x, y) at the current view (row may be past the level's).
TilePlace tileUnder(int x, int y);
// The level's width in columns.
int editColumns();
// The furthest the view scrolls: the last column at the window's right edge.
int editScrollLimit();
// One tick of the editor: the held scroll keys move the view, then it is drawn.
void editTick();
