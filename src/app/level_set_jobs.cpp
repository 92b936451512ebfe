// The level set's jobs on the command line. Each level is told by its file name, on a line of
// its own with the names it carries indented below, so a set of dozens reads at a glance; the
// single-level jobs tell the rest.
#include "app/level_set_jobs.h"

#include "app/level_jobs.h"
#include "app/platform/data_folders.h"
#include "app/verify.h"
#include "resources/image_file.h"
#include "resources/picture_names.h"
#include "resources/shown_text.h"
#include "world/level_check.h"
#include "world/level_file.h"
#include "world/level_set.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The screens give a name this many characters at most.
constexpr std::size_t shownNameRoom = 48;

// A level's name, whole: two names that differ only at their end still look different.
std::string fileNameOf(const std::string& path) {
    return escapedText(fs::path(path).filename().string());
}

// The set's levels, or false with the folder named and why: it cannot be read or holds none.
bool levelsOf(const std::string& folder, std::vector<std::string>& paths, std::ostream& err) {
    std::string problem;
    if (!listLevelSet(folder, paths, problem)) {
        err << describeImageProblem(folder, problem) << "\n";
        return false;
    }
    if (paths.empty()) {
        err << describeImageProblem(folder,
                                    "no levels in it (a level set is a folder of PNG blueprints, "
                                    "played in the order of their names)")
            << "\n";
        return false;
    }
    return true;
}

// What --check says of one level, after its name.
std::string checkLine(const std::string& path, bool& playable) {
    sf::Image image;
    std::string problem;
    playable = false;
    if (!readPngFile(path, image, problem)) {
        return "the file cannot be read: " + problem;
    }
    const LevelCheck check = checkBlueprint(image);
    playable = isPlayable(check);
    if (playable) {
        return "can be played" + (check.problems.empty()
                                      ? std::string()
                                      : "; " + check.problems.front().text +
                                            (check.problems.size() > 1 ? " (and more)" : ""));
    }
    // What keeps it from play comes first, whatever else is wrong.
    const auto fatal = std::find_if(check.problems.begin(), check.problems.end(),
                                    [](const LevelProblem& p) { return p.fatal; });
    return "cannot be played: " +
           (fatal != check.problems.end() ? fatal->text : check.problems.front().text);
}

// The lines a job wrote, as one: a note and the end joined, the program's name dropped.
std::string asOneLine(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::string joined;
    while (std::getline(lines, line)) {
        if (line.rfind("kelvane: ", 0) == 0) {
            line = line.substr(9);
        }
        if (!line.empty()) {
            joined += (joined.empty() ? "" : "; ") + line;
        }
    }
    return joined;
}

} // namespace

bool isLevelSetFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

int checkLevelSet(const std::string& folder, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths;
    if (!levelsOf(folder, paths, err)) {
        return 1;
    }
    int failed = 0;
    for (const std::string& path : paths) {
        bool playable = false;
        const std::string line = checkLine(path, playable);
        out << fileNameOf(path) << ": " << line << "\n";
        PictureNames names;
        std::string problem;
        if (readPngNames(path, names, problem)) {
            out << describeNames(names, "  ");
        }
        failed += playable ? 0 : 1;
    }
    if (failed > 0) {
        out << failed << " of " << paths.size() << " levels cannot be played.\n";
        return 1;
    }
    return 0;
}

int verifyLevelSet(const std::string& folder, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths;
    if (!levelsOf(folder, paths, err)) {
        return 1;
    }
    int worst = 0;
    int verified = 0;
    for (const std::string& path : paths) {
        const std::string runPath = fs::path(path).replace_extension(".txt").string();
        std::error_code error;
        if (!fs::is_regular_file(runPath, error)) {
            continue;
        }
        std::ostringstream said;
        const int code = verifyRun(runPath, path, said, said);
        out << fileNameOf(path) << ": " << asOneLine(said.str()) << "\n";
        worst = std::max(worst, code);
        ++verified;
    }
    if (verified == 0) {
        err << describeImageProblem(folder, "no runs to verify: a level's run is NAME.txt beside "
                                            "its blueprint NAME.png")
            << "\n";
        return 1;
    }
    return worst;
}

bool openLevelSet(const std::string& folder, std::ostream& err) {
    std::vector<std::string> paths;
    if (!levelsOf(folder, paths, err)) {
        return false;
    }
    // The levels are only named here (their titles): each is read when its turn comes (a set of
    // large levels would keep the window away for as long as they all take), and one that cannot be
    // read then holds the set there with the reason on the screen.
    std::error_code error;
    fs::path name = fs::weakly_canonical(fs::absolute(folder, error), error).filename();
    if (error || name.empty()) {
        name = fs::path(folder).filename();
    }
    setLevelPaths = paths;
    setShownName = folderForDisplay(escapedText(name.string()), "", shownNameRoom);
    setShownLevels.clear();
    for (const std::string& path : paths) {
        // Only the chunks are walked: the titles of dozens of levels cost no decoding. A file
        // that cannot be read keeps the title its name gives it until its turn says why.
        PictureNames names;
        std::string problem;
        readPngNames(path, names, problem);
        setShownLevels.push_back(
            folderForDisplay(escapedText(levelTitle(path, names)), "", shownNameRoom));
    }
    setLevelIndex = setTitleIndex = 0;
    setLoadingIndex = setUnreadIndex = -1;
    setUnreadProblem.clear();
    levelPath = paths.front();
    return true;
}
