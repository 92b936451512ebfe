// The edit row: what the level editor's operations cost on the largest level the game takes,
// timed in-process on the editor's own code, no window.
#pragma once

#include <string>

// The stroke the row paints: this many line segments, as a drag gives between mouse events.
constexpr int editStrokeSegments = 100;
// The columns of the view whose marks the row reads: a 1200-pixel window of 30-pixel tiles.
constexpr int editViewColumns = 40;

// Milliseconds of each operation on a level of maxPictureWidth columns (a column can only be
// inserted into it once one is deleted), medians.
struct EditCosts {
    int columns = 0;
    double strokeMs = -1;     // a stroke of editStrokeSegments segments, one step
    double undoMs = -1;       // undoing that stroke
    double redoMs = -1;       // redoing it
    double deleteMs = -1;     // a column deleted
    double insertMs = -1;     // a column inserted where the deleted one left room
    double undoInsertMs = -1; // that insert undone (the column deleted again)
    double growInsertMs = -1; // a column inserted into a level one column narrower, opened
                              // just before: the picture's buffer grows
    double historyKb = -1;    // what the stroke's step holds
    double findingsMs = -1;   // the live findings read after the stroke, as the check's lines
    double marksMs = -1;      // the marks of editViewColumns columns where the stroke went
    double openCheckMs = -1;  // the live findings made from the whole level, as on opening
};

// Opens for editing a level of opaque white with a floor of walls along its bottom row,
// `columns` by the level's rows; false with `error` when there is no memory for it.
bool openWideLevel(unsigned columns, std::string& error);

// Times the operations BENCH_REPEATS times over; false with `error` when the level cannot be
// made. The picture is let go afterwards.
bool timeEditing(EditCosts& costs, std::string& error);
