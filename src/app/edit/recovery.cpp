// The editor's recovery copies: this editor's own copy of unsaved work (beside the level, or
// in the player's recovered folder with a note naming its level, so it is never lost for want
// of a place), the copies found for the level as it opens, and their offer, newest first.
#include "app/edit/recovery.h"

#include "app/platform/data_folders.h"
#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/shown_text.h"
#include "ui/edit/editor.h"
#include "world/blueprint_edit.h"
#include "world/blueprint_save.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The level as the editor opened it, for the messages, and the level's own file behind it if
// that was a link, in whose folder the copies lie.
std::string openedPath;
std::string levelFile;
// The recovery copy this editor wrote or loaded: the only one it replaces or removes.
RecoveryCopy ownCopy;
// The recovery copies found on opening, newest first, offered one by one once the window shows.
std::vector<RecoveryCopy> copiesToOffer;
std::size_t offerAt = 0;
// What was found at a copy's name and left alone, said once the window shows.
std::string strangerNotice;

// The level's name as the offer shows it.
std::string levelName() {
    return escapedText(std::filesystem::path(openedPath).filename().string());
}

// A path's last part, as it is on the disk.
std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The same between quotes, a quote in it escaped so the quotes end where they seem to.
std::string quotedName(const std::string& path) {
    return quotedText(std::filesystem::path(path).filename().string());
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
    if (!writeCopyInto(folder, levelFile, editView(), own, written, problem, editNames)) {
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
    if (!writeRecoveryCopy(levelFile, editView(), ownCopy, written, beside, editNames) &&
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

RecoveryCopy offeredCopy() {
    return offerAt < copiesToOffer.size() ? copiesToOffer[offerAt] : RecoveryCopy{};
}

void reopenRecoveryCopy() {
    const RecoveryCopy copy = offeredCopy();
    const std::size_t more = copiesToOffer.size() - offerAt - 1;
    copiesToOffer.clear();
    RgbaPixels pixels;
    std::string problem;
    PictureNames names;
    if (!readPngPixels(copy.path, pixels, problem, nullptr, &names)) {
        showEditNotice("The kept changes cannot be read: " + problem);
        return;
    }
    openEditPicture(std::move(pixels));
    editNames = names;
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
        "Unsaved changes to " + levelName() + " were kept when the editor last closed";
    if (copiesToOffer.size() > 1) {
        text = "Unsaved changes to " + levelName() + " were kept when an editor closed (" +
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

} // namespace

void findKeptCopies(const std::string& path, std::ostream& err) {
    openedPath = path;
    levelFile = linkDestination(path);
    ownCopy = RecoveryCopy{};
    // A save cut short by a kill or a power cut leaves its work for the offer.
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
}

void offerKeptCopies() {
    if (!strangerNotice.empty()) {
        showEditNotice(strangerNotice);
    }
    offerNextCopy();
}

bool keepOwnCopy(std::string& problem) {
    if (!writeOwnCopy(problem)) {
        std::cerr << describeImageProblem(openedPath,
                                          "the unsaved changes could not be kept: " + problem)
                  << "\n";
        showEditNotice("Unsaved changes not kept: " + problem);
        return false;
    }
    std::cerr << describeImageProblem(openedPath, "the unsaved changes are kept in " +
                                                      quotedText(ownCopy.path) +
                                                      "; kelvane --edit offers them again")
              << "\n";
    if (inRecovered(ownCopy)) {
        showEditNotice("Unsaved changes kept in " + escapedText(ownCopy.path));
    }
    return true;
}

bool dropOwnCopy(std::string& problem) {
    const bool gone = removeCopy(ownCopy, problem);
    ownCopy = RecoveryCopy{};
    return gone;
}

std::string ownCopyPath() {
    return ownCopy.path;
}
