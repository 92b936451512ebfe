// The blueprint being edited and every change made to it: the picture as opened, every pixel
// kept, changed only by the edit operations here, each of which is one step of a history that
// undoes a change at what the change cost, not at what the level costs.
#pragma once

#include "resources/image_file.h"
#include "resources/picture_names.h"
#include "world/legend.h"

#include <SFML/Graphics/Image.hpp>
#include <cstddef>
#include <cstdint>

// A tile's place in the level: its column, and its row from the top (0 to levelRows - 1).
struct TilePlace {
    int column = 0;
    int row = 0;
};

// The picture being edited, 8-bit RGBA row after row, in a buffer that may hold spare room for
// columns inserted later. Rows below the level's and colours outside the legend are the
// maker's own: no edit touches them except to insert or delete a whole column.
extern RgbaPixels editPicture;
// The most bytes the history holds; past it the oldest steps are dropped.
extern std::size_t editHistoryLimit;
// Counts every change to the picture (a pixel, a column, another picture opened), so what is
// worked out from it (the status line's findings) is worked out again only when it changes.
extern std::uint64_t editChanges;
// Steps were dropped from the history since the picture was opened: undo cannot go back to it.
extern bool editHistoryTrimmed;
// The names the file being edited carried when it was opened (none for a new level), written
// again with every save and kept copy, so editing a level never loses its title or hint.
extern PictureNames editNames;

// Starts editing these pixels, taken over without a copy, with an empty history; the picture
// counts as saved.
void openEditPicture(RgbaPixels pixels);
// The same from a copy of an image.
void openEditPicture(const sf::Image& image);
// The picture being edited, read where it lies (valid until the next edit).
RgbaView editView();
// A copy of the picture being edited, for saving or playing it.
sf::Image editImage();
// The picture lent to another thread to copy (a save written beside the window: a copy of a
// long level takes a second), while this one goes on drawing it: from lendEditPicture until
// that thread calls returnEditPicture, the first change to the picture waits.
RgbaView lendEditPicture();
void returnEditPicture();
// The pixel at a place of the picture; transparent black outside it.
sf::Color editPixelAt(int column, int row);
// The tile at a place as the game reads it; empty outside the level's rows or the picture.
BlueprintTile pickTile(TilePlace place);

// Opens and closes one step of the history: every change in between (a stroke's many lines)
// is undone as one. Steps nest; the outermost pair counts. Each operation below is one step
// by itself when called outside a pair.
void beginEditStep();
void endEditStep();
// Paints a tile: opaque, in the legend's exact colour, and the empty tile as opaque white.
// Places outside the level's rows or the picture are left alone. A start moves the one start:
// every other start pixel of the level's rows becomes empty in the same step.
void paintTile(TilePlace place, BlueprintTile tile);
// Paints every tile of the line from one place to the other, ending on `to`.
void paintLine(TilePlace from, TilePlace to, BlueprintTile tile);
// Paints the rectangle with these two corners, ending on `to`.
void paintRectangle(TilePlace from, TilePlace to, BlueprintTile tile);
// Inserts a column of opaque white the height of the picture before `column` (the width
// appends one): false when the column is out of range or the picture would pass its caps.
bool insertColumn(int column);
// Deletes a column the height of the picture: false when out of range or it is the last one.
bool deleteColumn(int column);

// Undoes the last step, or redoes the last one undone; false when there is none.
bool undoEdit();
bool redoEdit();
// How many steps undo and redo can take.
std::size_t undoSteps();
std::size_t redoSteps();
// The bytes the history holds.
std::size_t editHistoryBytes();
// The picture as it is now counts as saved.
void markEditSaved();
// The picture as it is now counts as differing from the file (another program changed the
// file, or it holds work reopened from elsewhere), whatever undo or redo does, until the next
// markEditSaved.
void markEditUnsaved();
// Whether the picture differs from what was last opened or saved; undo or redo back to that
// state clears it again.
bool editUnsaved();
