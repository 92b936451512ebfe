// The set's list and its place in it. The order is the names' bytes, not the locale's, so a
// set numbered 01, 02 ... plays the same on every machine.
#include "world/level_set.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> setLevelPaths;
std::string setShownName;
std::vector<std::string> setShownLevels;
int setLevelIndex = 0;
int setTitleIndex = 0;
int setLoadingIndex = -1;
int setUnreadIndex = -1;
std::string setUnreadProblem;

// Names of four bytes or fewer fail, so ".png" alone is no blueprint, and neither is any name
// starting with a dot; only the last four bytes are lowered, so "Map.PNG" counts.
static bool namesBlueprint(const std::string& name) {
    if (name.size() <= 4 || name[0] == '.') {
        return false;
    }
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".png";
}

bool listLevelSet(const std::string& folder, std::vector<std::string>& paths,
                  std::string& problem) {
    paths.clear();
    std::error_code error;
    // The error_code forms never throw: a failure to open or to advance sets error, which ends the
    // loop and is reported below, so a folder that fails mid-listing gives no partial list.
    fs::directory_iterator entry(folder, error);
    std::vector<std::string> names;
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A failed kind check makes is_regular_file false, so that entry is only skipped and does
        // not fail the listing.
        std::error_code kindError;
        // A link to a blueprint counts; a folder named like one does not.
        if (namesBlueprint(name) && fs::is_regular_file(entry->path(), kindError)) {
            names.push_back(name);
        }
    }
    if (error) {
        problem = error == std::errc::no_such_file_or_directory
                      ? "no such folder"
                      : "the folder cannot be read (" + error.message() + ")";
        return false;
    }
    // std::string compares as unsigned bytes, as memcmp does.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Paths are joined only after sorting, so the order rests on the bare names alone.
        paths.push_back((fs::path(folder) / name).string());
    }
    return true;
}

std::string titleFromFileName(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A dot at position 0 keeps the whole name as the stem, so ".png" yields ".png" as its title.
    const std::string stem =
        dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    std::size_t start = 0;
    while (start < stem.size() && std::isdigit(static_cast<unsigned char>(stem[start]))) {
        ++start;
    }
    // For "12--Top.png" the digits move start to 2 and the dashes to 4, leaving "Top".
    while (start < stem.size() && (stem[start] == '-' || stem[start] == ' ')) {
        ++start;
    }
    std::string title = start < stem.size() ? stem.substr(start) : stem;
    std::replace(title.begin(), title.end(), '-', ' ');
    // Only an ASCII lowercase letter is raised; any other first byte stays as it is.
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') {
        title[0] = static_cast<char>(title[0] - 'a' + 'A');
    }
    return title;
}

std::string levelTitle(const std::string& path, const PictureNames& names) {
    return names.title.empty() ? titleFromFileName(fs::path(path).filename().string())
                               : names.title;
}

bool playingLevelSet() {
    return !setLevelPaths.empty();
}

bool onLastLevelOfSet() {
    return playingLevelSet() && setLevelIndex + 1 == static_cast<int>(setLevelPaths.size());
}

std::string setLevelLine(int index) {
    // An index outside setShownLevels leaves the name empty, while the numbers are still printed.
    const std::string name =
        index >= 0 && index < static_cast<int>(setShownLevels.size()) ? setShownLevels[index] : "";
    return "Level " + std::to_string(index + 1) + " of " + std::to_string(setLevelPaths.size()) +
           ": " + name;
}

std::string setLevelHold(int index) {
    // This is tested first so that the -1 that setLoadingIndex or setUnreadIndex holds when
    // nothing is pending never matches.
    if (index < 0) {
        return "";
    }
    // Reading is tested before unreadable, so an index held by both shows the reading line.
    if (index == setLoadingIndex) {
        return "Reading level " + std::to_string(index + 1) + " of " +
               std::to_string(setLevelPaths.size());
    }
    if (index == setUnreadIndex) {
        return "Level " + std::to_string(index + 1) + " cannot be read: " + setUnreadProblem;
    }
    return "";
}
