// Finding a run's level by the name it was recorded on. The name comes from a file anyone
// may hand over, so it is only ever a plain file name (the run file's reader refuses any
// other) joined to one of two folders: the run's own and the level folder.
#include "app/run_level.h"

#include "app/platform/data_folders.h"
#include "resources/image_file.h"
#include "resources/shown_text.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_file.h"

#include <SFML/Graphics/Image.hpp>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

static bool samePlace(const fs::path& a, const fs::path& b) {
    std::error_code error;
    const fs::path first = fs::weakly_canonical(a, error);
    const fs::path second = fs::weakly_canonical(b, error);
    return !error && first == second;
}

static bool tilesMatch(const fs::path& level, std::uint64_t checksum) {
    sf::Image image;
    std::string problem;
    return readPngFile(level.string(), image, problem) && tileChecksum(image) == checksum;
}

bool findRunLevel(const GameRun& run, const std::string& runPath, std::string& path,
                  std::string& problem) {
    if (run.levelName.empty()) {
        path = levelPath;
        return true;
    }
    const fs::path beside = fs::path(runPath).parent_path() / run.levelName;
    const fs::path inFolder = fs::path(levelFolder) / run.levelName;
    std::vector<fs::path> places{beside};
    if (!samePlace(beside, inFolder)) {
        places.push_back(inFolder);
    }
    std::string firstFound;
    for (const fs::path& place : places) {
        std::error_code error;
        if (!fs::exists(place, error)) {
            continue;
        }
        // Without a checksum any file of that name is the run's level.
        if (!run.checksumWritten || tilesMatch(place, run.checksum)) {
            path = place.string();
            return true;
        }
        if (firstFound.empty()) {
            firstFound = place.string();
        }
    }
    if (!firstFound.empty()) {
        path = firstFound;
        return true;
    }
    problem = "cannot find the run's level: " +
              (places.size() > 1 ? "neither " + quotedText(beside.string()) + " nor " +
                                       quotedText(inFolder.string()) + " exists"
                                 : quotedText(beside.string()) + " does not exist") +
              "; give the level after the run file";
    return false;
}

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
    return "this run was recorded on " + quotedText(run.levelName);
}
