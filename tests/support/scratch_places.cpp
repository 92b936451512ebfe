// The scratch places behind the data-folder and command-line tests, and the state they
// put back: a test that moves the working directory or the home must not move the next.
#include "support/scratch_places.h"

#include "app/command_line.h"
#include "app/platform/data_folders.h"
#include "app/runs/ghost_trace.h"
#include "common/state.h"
#include "ui/edit/editor.h"
#include "ui/ghost.h"
#include "ui/notice.h"
#include "world/level_file.h"
#include "world/level_set.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

// The folder the tests started in, the source tree: its assets are linked, never copied.
static const fs::path sourceTree = fs::current_path();

// Records whether the variable existed apart from its value, so one that was unset before is unset
// again at the end rather than left set to an empty string.
static void keepVariable(const char* name, std::string& value, bool& had) {
    const char* now = std::getenv(name);
    had = now != nullptr;
    value = had ? now : "";
}

static void putBackVariable(const char* name, const std::string& value, bool had) {
    if (had) {
        setenv(name, value.c_str(), 1);
    } else {
        unsetenv(name);
    }
}

// Everything is saved before anything changes, so the destructor can put it back even when no
// scratch folder could be made; in that case it returns here with root empty and the working
// directory and environment untouched.
ScratchPlaces::ScratchPlaces() : scratch("kelvane-places") {
    std::error_code error;
    startedIn = fs::current_path(error);
    keepVariable("HOME", savedHome, hadHome);
    keepVariable("XDG_DATA_HOME", savedDataHome, hadDataHome);
    savedAssets = assetsFolder;
    savedLevel = levelPath;
    savedLevelFolder = levelFolder;
    savedKelvaneFolder = kelvaneFolder;
    savedProgram = programFile;

    if (scratch.path.empty()) {
        return;
    }
    root = scratch.path;
    work = root / "work";
    home = root / "home";
    // dataHome is only named here, never created, so a test can see whether the game makes it.
    dataHome = home / "data";
    fs::create_directory(work, error);
    fs::create_directory(home, error);
    // Relative paths the game resolves now land under the scratch root instead of the source tree.
    fs::current_path(work, error);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

// The body runs before the scratch member's destructor, so the working directory has already left
// root by the time remove_all deletes it.
ScratchPlaces::~ScratchPlaces() {
    std::error_code ignored;
    fs::current_path(startedIn, ignored);
    putBackVariable("HOME", savedHome, hadHome);
    putBackVariable("XDG_DATA_HOME", savedDataHome, hadDataHome);
    assetsFolder = savedAssets;
    levelPath = savedLevel;
    levelFolder = savedLevelFolder;
    kelvaneFolder = savedKelvaneFolder;
    programFile = savedProgram;
    // The level-set, timer and job globals are reset to fixed starting values, not to saved ones.
    setLevelPaths.clear();
    setShownLevels.clear();
    setShownName.clear();
    setLevelIndex = setTitleIndex = 0;
    setLoadingIndex = setUnreadIndex = -1;
    setUnreadProblem.clear();
    timerShown = false;
    stopGhostTrace();
    job = Job::Play;
}

void layOutGameData(const fs::path& folder, const sf::Image& blueprint) {
    std::error_code ignored;
    fs::create_directories(folder / "level editor", ignored);
    // sourceTree was taken during static initialisation, before any ScratchPlaces moved the
    // working directory, so the link still points at the real assets.
    fs::create_directory_symlink(sourceTree / "assets", folder / "assets", ignored);
    blueprint.saveToFile((folder / "level editor" / "blueprint.png").string());
}

std::set<std::string> everythingUnder(const fs::path& folder) {
    std::set<std::string> found;
    std::error_code error;
    // Iteration stops at the first error, so a folder that does not exist gives an empty set.
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        found.insert(entry->path().lexically_relative(folder).string());
    }
    return found;
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The pointers in argv point into the local arguments, which stay alive until runCommandLine
// returns.
CommandOutcome runKelvane(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "kelvane");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    Plan plan;
    const int code = runCommandLine(int(argv.size()), argv.data(), out, err, plan);
    return {code, out.str(), err.str(), plan};
}
