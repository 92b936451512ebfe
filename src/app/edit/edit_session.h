// The editor as a program: the blueprint opened before any window (a new one from the shipped
// template), the editor's window (main runs the game's loop in it), the requests its rules leave
// (test-play, save) served between ticks, the window's title, the file watched for another
// program's change, and the close question. Where unsaved work is kept is recovery.h's.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// How often, in milliseconds of the loop's clock, the editor looks at its file for a change
// made by another program: a stat a second costs nothing, a question comes soon enough.
constexpr std::int32_t editFileLookMs = 1000;

// The blueprint file being edited.
extern std::string editPath;
// editPath did not exist when opened: the first save makes it.
extern bool editFileIsNew;

// Opens the blueprint at `path` for editing (the template at `templatePath` when there is no
// such file), before any window: false with the reader's one line on `err` when it cannot be
// read as a level, or is over the caps. What saves that never finished left beside it is
// tidied, and a recovery copy found is offered once the window shows (beginEditing).
bool openEditFile(const std::string& path, const std::string& templatePath, std::ostream& err);
// The editor's start in its open window, after openEditFile: the game's fresh start (the
// scripted devices stay scripted), the editor's state over the picture opened, the title, and
// the question whether to reopen a recovery copy found.
void beginEditing();
// Opens the editor's window on the blueprint opened and begins editing: false when there is no
// display.
bool openEditor();
// The window's close button or Alt+F4. With nothing unsaved the editor closes; otherwise the
// work is kept in a recovery copy first and the close question asked (Y saves, then closes;
// N closes and removes this editor's own copy; Escape goes back to editing; another close
// request meanwhile closes, the copy kept). Where the copy can be kept nowhere the close is
// refused in the window, with "close anyway" as its own answer.
void requestEditorClose();
// The window has closed: unless the close question settled it, unsaved work is kept in a
// recovery copy. The program's exit status.
int closeEditor();
// Serves the editor's request, watches its test-play and, at most every editFileLookMs and
// never during a test-play or while a question waits, looks at the file (lookAtEditFile);
// the loop calls it between its events and its ticks.
void serveEditor();
// Compares the file with the stamp it was opened or last saved with: a change by another
// program asks whether to load it, a removal says so and makes the next save write it again.
void lookAtEditFile();
// Writes unsaved changes to this editor's recovery copy (beside the level, or in the player's
// recovered folder), as the editor closes or its display goes: true when there were none or
// they are kept, said with where on standard error; false with why there and in a notice.
bool keepUnsavedWork();
// Plays the level as it is now from its start, or from a column (Shift+Tab): false, with a
// notice in the status line, when it cannot be played.
bool beginTestPlay(bool fromColumn, int column);
// Back to the editor from a test-play, saying why.
void endTestPlay(const std::string& why);
// Starts writing the blueprint to editPath, the file that was opened, beside the window: a
// link put there since, or something that is no longer a regular file, is asked about first and
// written only on a yes. A snapshot of the picture is written while the editing goes on; while
// another save is being written, the picture is saved again once it is done (serveEditor
// starts it). False, with a notice, when nothing was started.
bool saveEdit();
// A save started by saveEdit is being written.
bool editSaveUnderway();
// Takes the result of a save once it is written (waiting for it when `wait`): the file's new
// stamp, the picture marked saved when no edit came after the snapshot, the old recovery copy
// removed and the notice; a failure says why in the status line and on standard error. False
// when no save was taken.
bool finishEditSave(bool wait);
// The window's title: the file's name, a star while changes are unsaved, and the game's name.
std::string editorTitle();
