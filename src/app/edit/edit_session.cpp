// The editor's session: one window, one loop shared with the game, and between ticks the
// editor's requests served here, above the rules that made them: a test-play is a fresh start
// of the game's own code on a copy of the picture, and its end hands the window back.
#include "app/edit/edit_session.h"

#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/loop/start.h"
#include "app/platform/window.h"
#include "app/platform/x_errors.h"
#include "common/state.h"
#include "resources/image_file.h"
#include "resources/shown_text.h"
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
// A recovery copy found on opening, waiting for the window to offer it.
RecoveryCopy foundCopy;
bool copyToOffer = false;
// The title the window has now.
std::string shownTitle;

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
// A close came while a save was being written: the window closes once it is done.
bool closeAfterSave = false;

// The file's name as the title, the notices and the questions show it.
std::string fileName() {
    return escapedText(std::filesystem::path(editPath).filename().string());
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
    if (!readPngPixels(editPath, pixels, problem)) {
        editFileStamp = stamp;
        editFileIsNew = !stamp.exists;
        markEditUnsaved();
        showEditNotice(fileName() + " cannot be read (" + problem + "): your picture is kept");
        return;
    }
    const int scroll = editScrollX;
    openEditPicture(std::move(pixels));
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

void reopenRecoveryCopy() {
    RgbaPixels pixels;
    std::string problem;
    if (!readPngPixels(foundCopy.path, pixels, problem)) {
        showEditNotice("The kept changes cannot be read: " + problem);
        return;
    }
    openEditPicture(std::move(pixels));
    // The reopened work is on no file yet: the title shows it and a close keeps it again.
    markEditUnsaved();
    resetEditor();
    showEditNotice("Unsaved changes reopened: Ctrl+S saves them");
}

// Declined, the copy stays until the next save: a stray Escape must not be the end of work
// that is nowhere else, and a maker who meant it writes over it with the first save.
void declineRecoveryCopy() {
    showEditNotice("The kept changes stay in " +
                   quotedText(std::filesystem::path(foundCopy.path).filename().string()) +
                   " until the next save");
}

void offerRecoveryCopy() {
    if (!copyToOffer) {
        return;
    }
    copyToOffer = false;
    askEditQuestion("Unsaved changes to " + fileName() + " were kept when the editor last closed" +
                        (foundCopy.olderThanFile ? ",\nand the file has changed since. Reopen them?"
                                                 : ".\nReopen them?"),
                    reopenRecoveryCopy, declineRecoveryCopy);
}

// A lost display ends the program from Xlib's handler: a save under way is written out, and
// what it does not hold is kept first.
void keepWorkAsDisplayGoes() {
    finishEditSave(true);
    keepUnsavedWork();
}

} // namespace

bool openEditFile(const std::string& path, const std::string& templatePath, std::ostream& err) {
    editPath = path;
    // A save cut short by a kill or a power cut leaves its work for the offer below.
    tidyUnfinishedSaves(path);
    copyToOffer = findRecoveryCopy(path, foundCopy);
    editFileIsNew = !fileExists(path);
    const std::string source = editFileIsNew ? templatePath : path;
    RgbaPixels pixels;
    std::string problem;
    if (!readPngPixels(source, pixels, problem)) {
        err << describeImageProblem(source, problem) << "\n";
        return false;
    }
    openEditPicture(std::move(pixels));
    editFileStamp = editFileIsNew ? FileStamp() : stampOf(path);
    editorOpen = true;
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
    saving.done = false;
    saving.snapshotAt = editChanges;
    // The snapshot is the one copy of the picture the save needs, taken by the save's thread
    // while the window goes on drawing; edits go on beside it once it is taken.
    saving.writer = std::thread([path = editPath, picture = lendEditPicture()] {
        const RgbaPixels snapshot = copyOf(picture);
        returnEditPicture();
        saving.saved = saveBlueprint(path, viewOf(snapshot), saving.stamp, saving.problem);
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
    std::string problem;
    if (!removeRecoveryCopy(editPath, problem)) {
        showEditNotice("Saved " + fileName() + ", but the old kept changes stay: " + problem);
        return true;
    }
    showEditNotice("Saved " + fileName());
    return true;
}

bool holdCloseForSave() {
    if (!editSaveUnderway()) {
        return false;
    }
    closeAfterSave = true;
    showEditNotice("Saving " + fileName() + ": the window closes when it is written");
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
    askEditQuestion(quotedText(std::filesystem::path(editPath).filename().string()) +
                        " was changed by another program. Load it?" +
                        (editUnsaved() ? "\n(Your unsaved changes would go.)" : ""),
                    loadChangedFile, keepEditedPicture);
}

bool keepUnsavedWork() {
    if (!editorOpen || !editUnsaved()) {
        return true;
    }
    std::string problem;
    if (!writeRecoveryCopy(editPath, editImage(), problem)) {
        std::cerr << describeImageProblem(editPath,
                                          "the unsaved changes could not be kept: " + problem)
                  << "\n";
        showEditNotice("Unsaved changes not kept: " + problem);
        return false;
    }
    std::cerr << describeImageProblem(editPath, "the unsaved changes are kept in " +
                                                    quotedText(recoveryCopyName(editPath)) +
                                                    "; kelvane --edit offers them again")
              << "\n";
    return true;
}

void serveEditor() {
    // A save written since the last pass lands first (so one started below is always seen
    // under way for a pass), and a Ctrl+S that came meanwhile saves again.
    if (finishEditSave(false) && saveQueued) {
        saveQueued = false;
        saveEdit();
    }
    if (closeAfterSave && !editSaveUnderway()) {
        quitRequested = true;
    }
    const EditRequest request = editRequest;
    editRequest = NoEditRequest;
    if (testPlaying) {
        if (request == StopPlay) {
            endTestPlay("Back from test-play");
        } else if (levelWon) {
            endTestPlay("Test-play reached the goal");
        } else if (onTitleScreen) {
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
    saveQueued = closeAfterSave = false;
    lastFileLookMs = loopNowMs();
    if (window != nullptr) {
        updateTitle();
    }
    offerRecoveryCopy();
}

bool openEditor() {
    shownHeight = editorHeight;
    if (!openWindow()) {
        return false;
    }
    endGameWhenDisplayGoes();
    beforeDisplayLossExit = keepWorkAsDisplayGoes;
    beginEditing();
    return true;
}

int closeEditor() {
    finishEditSave(true);
    return keepUnsavedWork() ? 0 : 1;
}
