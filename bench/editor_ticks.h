// The editor row: the level editor in its own window on the widest level, each tick timed
// while strokes, scrolling and undo arrive through the input door as the window's events
// would bring them; and how long that level takes to save and to open.
#pragma once

#include <string>

// One kind of work a maker does, over the ticks that did it.
struct EditorPhase {
    int ticks = 0;
    double meanMs = -1;  // real milliseconds of a tick with its display, mean
    double worstMs = -1; // and the slowest
    double cpuMs = -1;   // CPU milliseconds of the whole process per tick, mean
};

struct EditorTicks {
    int columns = 0;
    double saveMs = -1;   // Ctrl+S: the level written whole as the editor saves it
    double openMs = -1;   // --edit on that file: read, decoded, its findings made
    double playMs = -1;   // Shift+Tab: the test-play's fresh start on a copy, until its first tick
    EditorPhase paint;    // drags painting strokes across the view, each one step
    EditorPhase scroll;   // Right held, End and Home, the wheel
    EditorPhase undo;     // Ctrl+Z and Ctrl+Y, a stroke a tick
    EditorPhase save;     // Ctrl+S in the window: the ticks until the save is written
    double savingMs = -1; // from that Ctrl+S until the save is written, the window ticking
};

// Saves and opens the widest level in `scratch`, then plays the session in an editor window
// (its last phase saves the level again, the window ticking meanwhile)
// on the game's rhythm; false with `error` when a part could not be done. The window, the file
// and the picture are let go afterwards, and the game's own window height is back.
bool timeEditorTicks(const std::string& scratch, const std::string& sourceRoot, EditorTicks& result,
                     std::string& error);
