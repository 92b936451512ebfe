// The editor's session: one window, one loop shared with the game, and between ticks the
// editor's requests served here, above the rules that made them: a test-play is a fresh start
// of the game's own code on a copy of the picture, and its end hands the window back.
#include "app/edit/edit_session.h"

#include "app/edit/recovery.h"
#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/loop/start.h"
#include "app/platform/window.h"
#include "app/platform/x_errors.h"
#include "common/state.h"
#include "game/actions.h"
#include "resources/image_file.h"
#include "resources/shown_text.h"
#include "ui/edit/close_question.h"
#include "ui/edit/editor.h"
#include "world/blueprint_edit.h"
#include "world/blueprint_save.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/live_check.h"
#include "world/play_state.h"
#include "world/test_play.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <thread>

std::string editPath;
bool editFileIsNew = false;

namespace {

// The stamp of the file as last opened, loaded or saved, or of another program's change the
// maker chose not to load: a different one is a change not yet asked about.
FileStamp editFileStamp;
// The stamp of the change the question on the screen asks about.
FileStamp askedStamp;
// When the file was last looked at, on the loop's clock.
std::int32_t lastFileLookMs = 0;
// editPath was a link when opened or last saved: a link found there is then the maker's own,
// not one put in the file's place since.
bool openedAsLink = false;
// What is at editPath that the maker said yes to writing into (a link put there since, a
// pipe): its device, inode and kind, as lstat saw them when asked.
struct stat acceptedTarget {};
bool targetAccepted = false;
// The close question's outcome: once settled, the program ends with closeStatus.
bool closeSettled = false;
int closeStatus = 0;
// The editor closes once the save under way is written (the close question's yes, or a close
// request that came while it was being written).
bool closeAfterSave = false;
// A save being written beside the window: a snapshot of the picture, encoded and written by a
// thread of its own, so a million columns never hold the window. Only the thread writes the
// result, and only before it sets `done`; the main thread reads it after.
struct SaveUnderway {
    std::thread writer;
    std::atomic<bool> done{false};
    std::uint64_t snapshotAt = 0; // editChanges when the snapshot was taken
    bool saved = false;
    FileStamp stamp;
    std::string problem;
};
SaveUnderway saving;
// Ctrl+S came again while a save was being written: the picture as it is then is saved next.
bool saveQueued = false;
// The title the window has now.
std::string shownTitle;

// The file's name as the title, the notices and the questions show it.
std::string fileName() {
    return escapedText(std::filesystem::path(editPath).filename().string());
}

// The same between quotes, a quote in it escaped so the quotes end where they seem to.
std::string quotedName(const std::string& path) {
    return quotedText(std::filesystem::path(path).filename().string());
}

bool fileExists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

void updateTitle() {
    const std::string title = editorTitle();
    if (title != shownTitle) {
        shownTitle = title;
        setWindowTitle(title);
    }
}

// A level the game would refuse to start is not test-played: the notice says what to mend.
std::string unplayableReason(const LevelCheck& check, bool fromColumn) {
    if (check.summary.starts == 0 && !fromColumn) {
        return "No start to play from: paint one (key 5)";
    }
    if (tooLargeToPlay(check.summary)) {
        return "Too large to play: the game leaves a level this large empty";
    }
    return "";
}

// The file as another program left it, asked for: the maker's picture gives way to it and the
// history starts over, the view staying where it was. A file that cannot be read changes
// nothing but the stamp, so the question waits for its next change.
void loadChangedFile() {
    const FileStamp stamp = stampOf(editPath);
    RgbaPixels pixels;
    std::string problem;
    PictureNames names;
    if (!readPngPixels(editPath, pixels, problem, nullptr, &names)) {
        editFileStamp = stamp;
        editFileIsNew = !stamp.exists;
        markEditUnsaved();
        showEditNotice(fileName() + " cannot be read (" + problem + "): your picture is kept");
        return;
    }
    const int scroll = editScrollX;
    openEditPicture(std::move(pixels));
    editNames = names;
    editScrollX = std::max(0, std::min(scroll, editScrollLimit()));
    editFileStamp = stamp;
    editFileIsNew = false;
    showEditNotice("Loaded " + fileName() + " as changed on disk");
}

// The maker keeps their picture over another program's change: it now differs from the
// file, and that change is not asked about again.
void keepEditedPicture() {
    editFileStamp = askedStamp;
    markEditUnsaved();
    showEditNotice("Your picture is kept: Ctrl+S writes it over the changed file");
}

// The close question's answers.
void settleClose(int status) {
    closeSettled = true;
    closeStatus = status;
    quitRequested = true;
}

void saveThenClose() {
    closeAfterSave = true;
    saveEdit();
}

void discardThenClose() {
    std::string problem;
    dropOwnCopy(problem);
    settleClose(0);
}

void keepEditing() {
    closeAfterSave = false;
    showEditNotice(ownCopyPath().empty() ? "Still editing"
                                         : "Still editing: your changes are kept in " +
                                               quotedText(ownCopyPath()) + " meanwhile");
}

void closeAnyway() {
    std::cerr << describeImageProblem(editPath, "closed as asked: the unsaved changes are lost")
              << "\n";
    settleClose(0);
}

// What is at editPath now, if it is not the file that was opened: a link put there since, or
// no longer a regular file. The question to ask before writing, or "".
std::string targetDoubt() {
    struct stat now;
    if (lstat(editPath.c_str(), &now) != 0) {
        return "";
    }
    if (targetAccepted && now.st_dev == acceptedTarget.st_dev &&
        now.st_ino == acceptedTarget.st_ino && now.st_mode == acceptedTarget.st_mode) {
        return "";
    }
    if (S_ISLNK(now.st_mode) && !openedAsLink) {
        return quotedName(editPath) + " is now a link to " + quotedText(linkDestination(editPath)) +
               ",\nnot the file that was opened. Save there?";
    }
    struct stat reached;
    if (stat(editPath.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) {
        const std::string kind = S_ISDIR(reached.st_mode)    ? "a folder"
                                 : S_ISFIFO(reached.st_mode) ? "a named pipe"
                                                             : "a device or socket";
        return quotedName(editPath) + " is now " + kind +
               ",\nnot the file that was opened. Write into it?";
    }
    return "";
}

void acceptTargetAndSave() {
    targetAccepted = lstat(editPath.c_str(), &acceptedTarget) == 0;
    saveEdit();
}

void leaveTargetUnwritten() {
    closeAfterSave = false;
    showEditNotice("Not saved: " + fileName() + " is left as it is");
}

// A lost display ends the program from Xlib's handler: a save under way is written out, and
// what it does not hold is kept first.
void keepWorkAsDisplayGoes() {
    finishEditSave(true);
    if (!closeSettled) {
        keepUnsavedWork();
    }
}

} // namespace

bool openEditFile(const std::string& path, const std::string& templatePath, std::ostream& err) {
    editPath = path;
    struct stat opened;
    openedAsLink = lstat(path.c_str(), &opened) == 0 && S_ISLNK(opened.st_mode);
    targetAccepted = false;
    closeSettled = false;
    closeStatus = 0;
    closeAfterSave = saveQueued = false;
    findKeptCopies(path, err);
    editFileIsNew = !fileExists(path);
    const std::string source = editFileIsNew ? templatePath : path;
    RgbaPixels pixels;
    std::string problem;
    PictureNames names;
    if (!readPngPixels(source, pixels, problem, nullptr, &names)) {
        err << describeImageProblem(source, problem) << "\n";
        return false;
    }
    openEditPicture(std::move(pixels));
    // A new level is not named after the picture it starts from.
    editNames = editFileIsNew ? PictureNames() : names;
    editFileStamp = editFileIsNew ? FileStamp() : stampOf(path);
    return true;
}

std::string editorTitle() {
    return fileName() + (editUnsaved() || editFileIsNew ? "*" : "") + " - Kelvane";
}

bool beginTestPlay(bool fromColumn, int column) {
    // The summary is all it needs: no colour is worded.
    std::size_t coloursLeftOut = 0;
    const std::string refused = unplayableReason(liveCheck(0, coloursLeftOut), fromColumn);
    if (!refused.empty()) {
        showEditNotice(refused);
        return false;
    }
    TilePlace stand;
    if (fromColumn && !columnStandPlace(editView(), column, stand)) {
        showEditNotice("Nothing to stand on in column " + std::to_string(column) +
                       ": no wall or crate there with two free tiles above it");
        return false;
    }
    // The game's own fresh start on the picture as it is now (its start moved to the column
    // for Shift+Tab, so a damage brings the bot back there), then the very key that starts
    // play from the title screen, through the door.
    const sf::Image picture = testPlayPicture(editView(), fromColumn ? &stand : nullptr);
    testPlaying = true;
    startFresh(devices == ScriptedDevices ? ScriptedStart : EditorStart, &picture);
    Input space;
    space.kind = Input::KeyPress;
    space.key = sf::Keyboard::Space;
    enterInput(space);
    return true;
}

void endTestPlay(const std::string& why) {
    testPlaying = false;
    forgetGameActions();
    paused = false;
    onTitleScreen = true;
    moveLeftHeld = moveRightHeld = jumpHeld = fallFastHeld = actionRequested = false;
    // The played copy's records are of no use to the editor; a long level's are large.
    clearLevel();
    showEditNotice(why);
}

bool saveEdit() {
    if (editSaveUnderway()) {
        saveQueued = true;
        return true;
    }
    // A link or a pipe put where the level was is another file: only the maker's yes writes.
    const std::string doubt = targetDoubt();
    if (!doubt.empty()) {
        askEditQuestion(doubt, acceptTargetAndSave, leaveTargetUnwritten);
        return false;
    }
    saving.done = false;
    saving.snapshotAt = editChanges;
    // The snapshot is the one copy of the picture the save needs, taken by the save's thread
    // while the window goes on drawing; edits go on beside it once it is taken.
    saving.writer = std::thread([path = editPath, picture = lendEditPicture(), names = editNames] {
        const RgbaPixels snapshot = copyOf(picture);
        returnEditPicture();
        saving.saved = saveBlueprint(path, viewOf(snapshot), saving.stamp, saving.problem, names);
        saving.done = true;
    });
    showEditNotice("Saving " + fileName() + "...");
    return true;
}

bool editSaveUnderway() {
    return saving.writer.joinable();
}

bool finishEditSave(bool wait) {
    if (!editSaveUnderway() || (!wait && !saving.done)) {
        return false;
    }
    saving.writer.join();
    if (!saving.saved) {
        closeAfterSave = false;
        showEditNotice("Not saved: " + saving.problem);
        std::cerr << describeImageProblem(editPath, "not saved: " + saving.problem) << "\n";
        return true;
    }
    editFileIsNew = false;
    editFileStamp = saving.stamp;
    // The file holds the picture as it was at the snapshot: an edit made since is not in it.
    if (editChanges == saving.snapshotAt) {
        markEditSaved();
    } else {
        markEditUnsaved();
    }
    struct stat now;
    openedAsLink = lstat(editPath.c_str(), &now) == 0 && S_ISLNK(now.st_mode);
    // Only this editor's own copy goes: another's, kept for later or still being written,
    // stays. Whatever it held is in the file now.
    std::string problem;
    const bool copyGone = dropOwnCopy(problem);
    if (closeAfterSave) {
        // An edit made while the closing save was written is kept in a copy of its own.
        settleClose(keepUnsavedWork() ? 0 : 1);
    }
    if (!copyGone) {
        showEditNotice("Saved " + fileName() + ", but the old kept changes stay: " + problem);
        return true;
    }
    showEditNotice("Saved " + fileName());
    return true;
}

void lookAtEditFile() {
    const FileStamp stamp = stampOf(editPath);
    if (sameStamp(stamp, editFileStamp)) {
        return;
    }
    if (!stamp.exists) {
        editFileStamp = stamp;
        editFileIsNew = true;
        markEditUnsaved();
        showEditNotice(fileName() + " was removed by another program: Ctrl+S makes it again");
        return;
    }
    askedStamp = stamp;
    askEditQuestion(quotedName(editPath) + " was changed by another program. Load it?" +
                        (editUnsaved() ? "\n(Your unsaved changes would go.)" : ""),
                    loadChangedFile, keepEditedPicture);
}

namespace {

// keepUnsavedWork, with why not in `problem`.
bool keepWorkSaying(std::string& problem) {
    if (job != Job::Edit || !editUnsaved()) {
        return true;
    }
    return keepOwnCopy(problem);
}

} // namespace

bool keepUnsavedWork() {
    std::string problem;
    return keepWorkSaying(problem);
}

void requestEditorClose() {
    if (editSaveUnderway()) {
        closeAfterSave = true;
        showEditNotice("Saving " + fileName() + ": the window closes when it is written");
        return;
    }
    if (closeQuestionWaits()) {
        // Asked twice, the window closes; the copy written when first asked stays. Refused,
        // the copy is tried again: only "close anyway" closes without one.
        if (!closeRefused() || keepUnsavedWork()) {
            settleClose(0);
        }
        return;
    }
    if (testPlaying) {
        endTestPlay("Back from test-play");
    }
    if (!editUnsaved()) {
        settleClose(0);
        return;
    }
    // The copy is written before asking: whatever happens to the window from here, the work
    // is somewhere.
    std::string problem;
    if (!keepWorkSaying(problem)) {
        refuseClose(fileName(), problem, closeAnyway, keepEditing);
        return;
    }
    askToSaveBeforeClosing(fileName(), saveThenClose, discardThenClose, keepEditing);
}

void serveEditor() {
    // A save written since the last pass lands first (so one started below is always seen
    // under way for a pass), and a Ctrl+S that came meanwhile saves again.
    if (finishEditSave(false) && saveQueued) {
        saveQueued = false;
        saveEdit();
    }
    const EditRequest request = editRequest;
    editRequest = NoEditRequest;
    if (testPlaying) {
        if (request == StopPlay) {
            endTestPlay("Back from test-play");
        } else if (levelWon) {
            endTestPlay("Test-play reached the goal");
        } else if (onTitleScreen || gameActionWaits(GameAction::ReturnToMenu)) {
            // "Back to Menu" hands the window back before a tick shows the title screen.
            endTestPlay("Back from test-play");
        }
    } else if (request == PlayFromStart || request == PlayFromColumn) {
        beginTestPlay(request == PlayFromColumn, requestedColumn);
    } else if (request == SaveRequest) {
        saveEdit();
    }
    // Another program's change waits for the test-play's end, for the question up to be
    // answered and for our own save to be written; the clock is the loop's, so a test plays
    // the timing with the scripted one.
    if (!testPlaying && editQuestion.empty() && !editSaveUnderway()) {
        const std::int32_t now = loopNowMs();
        if (now - lastFileLookMs >= editFileLookMs) {
            lastFileLookMs = now;
            lookAtEditFile();
        }
    }
    if (window != nullptr) {
        updateTitle();
    }
}

void beginEditing() {
    // The game's fresh start dresses the window (pictures, font, icon); the editor's own state
    // starts over on the picture opened.
    const sf::Image nothing;
    startFresh(devices == ScriptedDevices ? ScriptedStart : EditorStart, &nothing);
    resetEditor();
    beforeDisplayLossExit = keepWorkAsDisplayGoes;
    lastFileLookMs = loopNowMs();
    if (window != nullptr) {
        updateTitle();
    }
    offerKeptCopies();
}

bool openEditor() {
    shownHeight = editorHeight;
    if (!openWindow()) {
        return false;
    }
    endGameWhenDisplayGoes();
    beginEditing();
    return true;
}

int closeEditor() {
    finishEditSave(true);
    if (closeSettled) {
        return closeStatus;
    }
    return keepUnsavedWork() ? 0 : 1;
}
