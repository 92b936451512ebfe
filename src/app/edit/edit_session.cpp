// The editor's session: one window, one loop shared with the game, and between ticks the
// editor's requests served here, above the rules that made them: a test-play is a fresh start
// of the game's own code on a copy of the picture, and its end hands the window back.
#include "app/edit/edit_session.h"

#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/loop/start.h"
#include "app/platform/data_folders.h"
#include "app/platform/window.h"
#include "app/platform/x_errors.h"
#include "common/state.h"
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
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
// editPath as it was opened: whether it was a link, and the level's own file behind it, in
// whose folder the recovery copies lie.
bool openedAsLink = false;
std::string levelFile;
// What is at editPath that the maker said yes to writing into (a link put there since, a
// pipe): its device, inode and kind, as lstat saw them when asked.
struct stat acceptedTarget {};
bool targetAccepted = false;
// The recovery copy this editor wrote or loaded: the only one it replaces or removes.
RecoveryCopy ownCopy;
// The recovery copies found on opening, newest first, offered one by one once the window shows.
std::vector<RecoveryCopy> copiesToOffer;
std::size_t offerAt = 0;
// What was found at a copy's name and left alone, said once the window shows.
std::string strangerNotice;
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

// A copy's or another file's name, as the notices and the questions show it.
std::string baseName(const std::string& path) {
    return escapedText(std::filesystem::path(path).filename().string());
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

// The player's folder for copies that cannot be kept beside their level ("" when there is no
// home to tell it by), and the small note beside each copy there naming its level, by which
// the next --edit of that level finds it.
std::string recoveredPlace() {
    const std::filesystem::path own = playerFolder();
    return own.empty() ? "" : (own / recoveredFolder).string();
}

std::string noteOf(const std::string& copy) {
    return copy + ".level";
}

// The level's file as the note says it: whole, from the root, so a note is never mistaken.
std::string levelAsNoted() {
    return std::filesystem::absolute(levelFile).lexically_normal().string() + "\n";
}

// A note names the level and the very copy beside it, so a note left from an older copy of
// that name (removed by hand, say) never hands another level's work to this one.
std::string noteFor(const RecoveryCopy& copy) {
    return levelAsNoted() + std::to_string(copy.inode) + "\n";
}

// The note at `path` if it is a small regular file: its text, else "".
std::string noteText(const std::string& path, struct stat& status) {
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > 4096) {
        return "";
    }
    std::ifstream text(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
}

bool inRecovered(const RecoveryCopy& copy) {
    const std::string folder = recoveredPlace();
    return !folder.empty() && std::filesystem::path(copy.path).parent_path() == folder;
}

// Removes a copy this editor wrote, loaded or was told to discard, and its note if it has one.
bool removeCopy(const RecoveryCopy& copy, std::string& problem) {
    if (!removeOwnCopy(copy, problem)) {
        return false;
    }
    if (inRecovered(copy)) {
        unlink(noteOf(copy.path).c_str());
    }
    return true;
}

// The notes in the recovered folder that name this level, and their copies.
std::vector<RecoveryCopy> recoveredCopies() {
    std::vector<RecoveryCopy> found;
    const std::string folder = recoveredPlace();
    if (folder.empty()) {
        return found;
    }
    std::vector<StrangerAtCopy> ignored;
    for (RecoveryCopy& copy : findCopiesIn(folder, baseName(levelFile), ignored)) {
        struct stat note;
        if (noteText(noteOf(copy.path), note) == noteFor(copy)) {
            struct stat blueprint;
            copy.olderThanFile = stat(levelFile.c_str(), &blueprint) == 0 &&
                                 (blueprint.st_mtim.tv_sec != copy.modified.tv_sec
                                      ? blueprint.st_mtim.tv_sec > copy.modified.tv_sec
                                      : blueprint.st_mtim.tv_nsec > copy.modified.tv_nsec);
            found.push_back(copy);
        }
    }
    return found;
}

// Writes the copy into the recovered folder, with its note.
bool keepInRecovered(RecoveryCopy& written, std::string& problem) {
    const std::string folder = recoveredPlace();
    if (folder.empty()) {
        problem = "no home folder to keep them in";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const RecoveryCopy own = inRecovered(ownCopy) ? ownCopy : RecoveryCopy{};
    if (!writeCopyInto(folder, levelFile, editImage(), own, written, problem)) {
        return false;
    }
    // The note of this level's copy of that name is this editor's to write again; any other
    // file there is left, and the copy is then found by no --edit, though said where it is.
    struct stat status;
    RecoveryCopy ownNote;
    const std::string notePath = noteOf(written.path);
    if (noteText(notePath, status).rfind(levelAsNoted(), 0) == 0) {
        ownNote.path = notePath;
        ownNote.device = status.st_dev;
        ownNote.inode = status.st_ino;
    }
    RecoveryCopy note;
    std::string noteProblem;
    const std::string text = noteFor(written);
    writeOwnFile(
        folder, baseName(notePath), 1, 0600, ownNote,
        [&text](FileInProgress& file, std::string& why) { return appendToFile(file, text, why); },
        note, noteProblem);
    return true;
}

// Writes this editor's copy: beside the level when that can be done, replacing its own copy
// there, and otherwise in the recovered folder. An own copy elsewhere is then out of date.
bool writeOwnCopy(std::string& problem) {
    RecoveryCopy written;
    std::string beside;
    std::string recovered;
    if (!writeRecoveryCopy(levelFile, editImage(), ownCopy, written, beside) &&
        !keepInRecovered(written, recovered)) {
        const std::string place = recoveredPlace();
        problem =
            beside + "; in " + (place.empty() ? "the player's folder" : place) + ": " + recovered;
        return false;
    }
    if (!ownCopy.path.empty() && ownCopy.path != written.path) {
        std::string ignored;
        removeCopy(ownCopy, ignored);
    }
    ownCopy = written;
    return true;
}

void offerNextCopy();
bool keepWorkSaying(std::string& problem);

RecoveryCopy offeredCopy() {
    return offerAt < copiesToOffer.size() ? copiesToOffer[offerAt] : RecoveryCopy{};
}

void reopenRecoveryCopy() {
    const RecoveryCopy copy = offeredCopy();
    const std::size_t more = copiesToOffer.size() - offerAt - 1;
    copiesToOffer.clear();
    RgbaPixels pixels;
    std::string problem;
    if (!readPngPixels(copy.path, pixels, problem)) {
        showEditNotice("The kept changes cannot be read: " + problem);
        return;
    }
    openEditPicture(std::move(pixels));
    // The reopened work is on no file yet: the title shows it and a close keeps it again, in
    // the copy it came from, which is this editor's now.
    markEditUnsaved();
    resetEditor();
    ownCopy = copy;
    showEditNotice("Unsaved changes reopened: Ctrl+S saves them" +
                   (more > 0 ? " (" + std::to_string(more) + " more kept for the next --edit)"
                             : std::string()));
}

// Kept for later, the copy stays as it is: a stray Escape must not be the end of work that is
// nowhere else. This editor's own work goes under another name.
void keepCopyForLater() {
    showEditNotice("The kept changes stay in " + quotedName(offeredCopy().path) +
                   " for the next --edit");
    ++offerAt;
    offerNextCopy();
}

void discardOfferedCopy() {
    std::string problem;
    const std::string name = quotedName(offeredCopy().path);
    if (removeCopy(offeredCopy(), problem)) {
        showEditNotice("Discarded the kept changes in " + name);
    } else {
        showEditNotice("The kept changes in " + name + " stay: " + problem);
    }
    ++offerAt;
    offerNextCopy();
}

// Discarding is for good: a second key says so.
void askToDiscardCopy() {
    askEditChoice("Discard the kept changes in " + quotedName(offeredCopy().path) + " for good?",
                  {{{sf::Keyboard::Y, sf::Keyboard::D}, "Y: discard them", discardOfferedCopy},
                   {{sf::Keyboard::N, sf::Keyboard::Escape}, "N: keep them", offerNextCopy}});
}

void offerNextCopy() {
    if (offerAt >= copiesToOffer.size()) {
        copiesToOffer.clear();
        return;
    }
    const RecoveryCopy& copy = copiesToOffer[offerAt];
    std::string text =
        "Unsaved changes to " + fileName() + " were kept when the editor last closed";
    if (copiesToOffer.size() > 1) {
        text = "Unsaved changes to " + fileName() + " were kept when an editor closed (" +
               std::to_string(offerAt + 1) + " of " + std::to_string(copiesToOffer.size()) +
               ", newest first)";
    }
    if (inRecovered(copy)) {
        text += ",\nin " + escapedText(copy.path);
    }
    text +=
        copy.olderThanFile ? ",\nand the file has changed since. Reopen them?" : ".\nReopen them?";
    askEditChoice(text, {{{sf::Keyboard::Y, sf::Keyboard::Return}, "Y: reopen", reopenRecoveryCopy},
                         {{sf::Keyboard::K, sf::Keyboard::N, sf::Keyboard::Escape},
                          "K: keep for later",
                          keepCopyForLater},
                         {{sf::Keyboard::D}, "D: discard", askToDiscardCopy}});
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
    removeCopy(ownCopy, problem);
    ownCopy = RecoveryCopy{};
    settleClose(0);
}

void keepEditing() {
    closeAfterSave = false;
    showEditNotice(ownCopy.path.empty() ? "Still editing"
                                        : "Still editing: your changes are kept in " +
                                              quotedText(ownCopy.path) + " meanwhile");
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
    levelFile = linkDestination(path);
    targetAccepted = false;
    ownCopy = RecoveryCopy{};
    closeSettled = false;
    closeStatus = 0;
    closeAfterSave = saveQueued = false;
    // A save cut short by a kill or a power cut leaves its work for the offer below.
    tidyUnfinishedSaves(levelFile);
    std::vector<StrangerAtCopy> strangers;
    copiesToOffer = findRecoveryCopies(levelFile, strangers);
    for (const RecoveryCopy& copy : recoveredCopies()) {
        copiesToOffer.push_back(copy);
    }
    std::stable_sort(copiesToOffer.begin(), copiesToOffer.end(),
                     [](const RecoveryCopy& a, const RecoveryCopy& b) {
                         return a.modified.tv_sec != b.modified.tv_sec
                                    ? a.modified.tv_sec > b.modified.tv_sec
                                    : a.modified.tv_nsec > b.modified.tv_nsec;
                     });
    offerAt = 0;
    strangerNotice.clear();
    for (const StrangerAtCopy& stranger : strangers) {
        const std::string line =
            quotedName(stranger.path) + " is " + stranger.what + ", not a kept copy: left alone";
        err << describeImageProblem(stranger.path, stranger.what + ", not a kept copy: left alone")
            << "\n";
        strangerNotice = line;
    }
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
    const bool copyGone = removeCopy(ownCopy, problem);
    ownCopy = RecoveryCopy{};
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
    if (!editorOpen || !editUnsaved()) {
        return true;
    }
    if (!writeOwnCopy(problem)) {
        std::cerr << describeImageProblem(editPath,
                                          "the unsaved changes could not be kept: " + problem)
                  << "\n";
        showEditNotice("Unsaved changes not kept: " + problem);
        return false;
    }
    std::cerr << describeImageProblem(editPath, "the unsaved changes are kept in " +
                                                    quotedText(ownCopy.path) +
                                                    "; kelvane --edit offers them again")
              << "\n";
    if (inRecovered(ownCopy)) {
        showEditNotice("Unsaved changes kept in " + escapedText(ownCopy.path));
    }
    return true;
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
    beforeDisplayLossExit = keepWorkAsDisplayGoes;
    lastFileLookMs = loopNowMs();
    if (window != nullptr) {
        updateTitle();
    }
    if (!strangerNotice.empty()) {
        showEditNotice(strangerNotice);
    }
    offerNextCopy();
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
