// A run's level by the name it was recorded on: a file of the same name that holds other
// tiles is the same level, changed; any other is another level.
#include "app/run_level.h"

#include <filesystem>

namespace fs = std::filesystem;

bool recordedUnderThisName(const GameRun& run, const std::string& path) {
    return !run.levelName.empty() && run.levelName == fs::path(path).filename().string();
}

std::string levelChangedText(const GameRun& run, const std::string& path) {
    if (recordedUnderThisName(run, path)) {
        return "the level has changed since this run was recorded";
    }
    if (run.levelName.empty()) {
        return "this run was recorded on another level";
    }
    return "this run was recorded on \"" + run.levelName + "\"";
}
