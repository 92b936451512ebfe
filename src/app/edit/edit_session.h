// The editor as a program: the blueprint opened before any window (a new one from the shipped
// template), the editor's window (main runs the game's loop in it), the requests its rules
// leave (test-play, save) served between ticks, the window's title, and the unsaved work kept
// when it closes.
#pragma once

#include <iosfwd>
#include <string>

// The blueprint file being edited.
extern std::string editPath;
// editPath did not exist when opened: the first save makes it.
extern bool editFileIsNew;

// Opens the blueprint at `path` for editing (the template at `templatePath` when there is no
// such file), before any window: false with the reader's one line on `err` when it cannot be
// read as a level, or is over the caps.
bool openEditFile(const std::string& path, const std::string& templatePath, std::ostream& err);
// Opens the editor's window on the blueprint opened: false when there is no display.
bool openEditor();
// The window has closed: unsaved work is kept in the recovery copy. The program's exit status.
int closeEditor();
// Serves the editor's request and watches its test-play; the loop calls it between its
// events and its ticks.
void serveEditor();
// Plays the level as it is now from its start, or from a column (Shift+Tab): false, with a
// notice in the status line, when it cannot be played.
bool beginTestPlay(bool fromColumn, int column);
// Back to the editor from a test-play, saying why.
void endTestPlay(const std::string& why);
// Writes the blueprint to editPath; false with a notice saying why not.
bool saveEdit();
// The window's title: the file's name, a star while changes are unsaved, and the game's name.
std::string editorTitle();
