// Finding the game's data. An installed game reads its pictures from PREFIX/share/kelvane,
// found from the program's own place, and plays the player's copy of the shipped level in
// $XDG_DATA_HOME/kelvane, which it never overwrites and which only playing makes.
#include "app/platform/data_folders.h"

#include "common/state.h"
#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/shown_text.h"
#include "world/level.h"
#include "world/level_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

static bool holdsGameData(const fs::path& folder) {
    std::error_code ignored;
    return fs::is_directory(folder / "assets", ignored) &&
           fs::is_directory(folder / "level editor", ignored);
}

fs::path playerFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && fs::path(dataHome).is_absolute()) {
        return fs::path(dataHome) / "kelvane";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "kelvane";
    }
    return {};
}

// Whether the player's file at `own` is missing, or is an empty file where the shipped one
// is not: what a copy that failed on a full disk left behind, and not the player's work.
static bool copyMissing(const fs::path& shipped, const fs::path& own) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(own, error);
    if (!fs::exists(status)) {
        return true;
    }
    return fs::is_regular_file(status) && fs::file_size(own, error) == 0 && !error &&
           fs::file_size(shipped, error) > 0 && !error;
}

// Why a folder could not be made, in a few words: a file where a folder of its path goes is
// what an XDG_DATA_HOME set to a file comes to.
static std::string folderProblem(const fs::path& folder, std::error_code error) {
    std::error_code ignored;
    if (error == std::errc::not_a_directory || error == std::errc::file_exists ||
        (!error && !fs::is_directory(folder, ignored))) {
        return "a file stands in its way";
    }
    return writeProblem(error.value());
}

// Copies each shipped file of one folder that the player's folder lacks, or holds only as a
// failed copy; a file the player has, changed or not, is never touched. A copy that fails is
// said, and made again at the next start. A folder that cannot be made is said once, not
// once for each copy that would go in it: false then.
static bool restoreMissingFilesOf(const fs::path& shipped, const fs::path& own, std::ostream& err) {
    std::error_code error;
    fs::create_directories(own, error);
    std::error_code ignored;
    if (error || !fs::is_directory(own, ignored)) {
        err << describeImageProblem(own.string(), "the player's folder cannot be made (" +
                                                      folderProblem(own, error) +
                                                      "); the shipped levels are played")
            << "\n";
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped, error)) {
        const fs::path target = own / entry.path().filename();
        if (!entry.is_regular_file(error) || !copyMissing(entry.path(), target)) {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        std::string problem = "the shipped file cannot be read";
        if (!file || !writeWholeFile(target.string(), bytes.str(), problem)) {
            err << describeImageProblem(target.string(),
                                        "not copied (" + problem +
                                            "); the shipped one is used this time, and the copy "
                                            "is made again at the next start")
                << "\n";
        }
    }
    return true;
}

// The shipped level files, and the level set in their "levels" folder. Something of the
// player's own standing where that folder goes (a file, a link) is theirs: the set stays
// out of it.
static void restoreMissingFiles(const fs::path& shipped, const fs::path& own, std::ostream& err) {
    if (!restoreMissingFilesOf(shipped, own, err)) {
        return;
    }
    std::error_code error;
    const fs::path ownSet = own / levelSetFolder;
    const fs::file_status there = fs::symlink_status(ownSet, error);
    if (fs::is_directory(shipped / levelSetFolder, error) &&
        (!fs::exists(there) || fs::is_directory(there))) {
        restoreMissingFilesOf(shipped / levelSetFolder, ownSet, err);
    }
}

// A UTF-8 continuation byte (10xxxxxx) belongs to the character before it.
static bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

static std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), startsCharacter));
}

// Where the character with index `n` starts, or the end when there are fewer.
static std::size_t characterStart(const std::string& text, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (startsCharacter(text[at]) && seen++ == n) {
            return at;
        }
    }
    return text.size();
}

std::string folderForDisplay(const std::string& folder, const std::string& home, std::size_t room) {
    // "/home/ana/" is the same home as "/home/ana".
    std::string ownHome = home;
    while (ownHome.size() > 1 && ownHome.back() == '/') {
        ownHome.pop_back();
    }
    std::string shown = folder;
    if (!ownHome.empty() && shown.compare(0, ownHome.size(), ownHome) == 0 &&
        (shown.size() == ownHome.size() || shown[ownHome.size()] == '/')) {
        shown = "~" + shown.substr(ownHome.size());
    }
    // Counted and cut in characters, so that no letter of a name like "Téléchargements"
    // is split into bytes that draw as nothing.
    const std::size_t length = characterCount(shown);
    if (length > room && room > 3) {
        const std::size_t keep = room - 3;
        const std::size_t head = keep / 2;
        shown = shown.substr(0, characterStart(shown, head)) + "..." +
                shown.substr(characterStart(shown, length - (keep - head)));
    }
    return shown;
}

// The win screen's line holds about 60 characters at its size within the panel.
constexpr std::size_t folderLineRoom = 58;

// The win screen shows it between quotes. The home is escaped as the folder is, so that it
// is still the folder's start.
static void showFolder(const fs::path& folder) {
    const char* home = std::getenv("HOME");
    kelvaneFolder =
        folderForDisplay(escapedText(folder.string(), wholeText, true),
                         escapedText(home == nullptr ? "" : home, wholeText, true), folderLineRoom);
}

std::string programFile;
std::string levelFolder = "level editor";

// A tree that holds the data (the current folder, or the one above a build folder's
// program) is used in place: its own pictures and its own "level editor". The current
// folder is "", so that messages name "level editor/blueprint.png" as a player types it.
static void useTree(const fs::path& tree, const fs::path& where) {
    assetsFolder = (tree / "assets").string();
    levelFolder = (tree / "level editor").string();
    levelPath = (tree / blueprintPath).string();
    showFolder(where);
}

bool locateGameData(bool makeFolder, std::string& problem, std::ostream& err) {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (!error && holdsGameData(here)) {
        useTree({}, here);
        return true;
    }
    std::error_code unreadable;
    const fs::path program = programFile.empty() ? fs::read_symlink("/proc/self/exe", unreadable)
                                                 : fs::path(programFile);
    // A program built in a clone, <clone>/build/kelvane, started from anywhere.
    const fs::path above = program.parent_path().parent_path();
    if (!unreadable && holdsGameData(above)) {
        useTree(above, above);
        return true;
    }
    const fs::path installed = (above / "share" / "kelvane").lexically_normal();
    if (unreadable || !holdsGameData(installed)) {
        problem = "cannot find the game's data: none of the current folder" +
                  (error ? std::string() : " (" + escapedText(here.string()) + ")") +
                  ", the folder above the program" +
                  (unreadable ? std::string() : " (" + escapedText(above.string()) + ")") +
                  " and " +
                  (unreadable ? std::string("its install's share/kelvane")
                              : escapedText(installed.string())) +
                  " holds \"assets\" and \"level editor\"; start kelvane in the folder that "
                  "holds them, such as the root of a clone of its source (or run make play there)";
        return false;
    }
    assetsFolder = (installed / "assets").string();
    const fs::path shipped = installed / "level editor";
    const fs::path own = playerFolder();
    if (own.empty()) {
        // No home to keep a level in: play the shipped one.
        levelFolder = shipped.string();
        levelPath = (installed / blueprintPath).string();
        showFolder(installed);
        return true;
    }
    levelFolder = (own / "level editor").string();
    if (makeFolder) {
        restoreMissingFiles(shipped, own / "level editor", err);
    }
    const fs::path ownLevel = own / blueprintPath;
    // Whatever stands at the level's place is the player's, even a link to nowhere; with
    // nothing there the folder could not be made (a read-only home, a file in the way) or
    // was not to be, and the shipped level beats an empty one. So it does an empty copy.
    if (copyMissing(installed / blueprintPath, ownLevel)) {
        levelPath = (installed / blueprintPath).string();
        showFolder(installed);
        return true;
    }
    levelPath = ownLevel.string();
    showFolder(own);
    return true;
}
