// Scratch places for the data-folder and command-line tests: a working folder and a home of
// their own under the temporary directory, the game's data laid out as a clone, a build
// folder or an install has it, and the command line run in-process.
#pragma once

#include "app/command_line.h"
#include "support/scratch_folder.h"

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// While it lives: `work` is the working directory, HOME is `home` and XDG_DATA_HOME is
// `dataHome` (which nothing makes until the game does). At its end the working directory,
// the environment and every global the command line and the data lookup set are put back,
// and `root` is removed with all in it (by `scratch`), whether the test passed or failed.
struct ScratchPlaces {
    ScratchFolder scratch;      // holds root, and removes it last
    std::filesystem::path root; // empty when no folder could be made
    std::filesystem::path work, home, dataHome;
    ScratchPlaces();
    ~ScratchPlaces();
    ScratchPlaces(const ScratchPlaces&) = delete;
    ScratchPlaces& operator=(const ScratchPlaces&) = delete;
    // What was there before, put back at the end.
    std::filesystem::path startedIn;
    std::string savedHome, savedDataHome;
    bool hadHome = false, hadDataHome = false;
    std::string savedAssets, savedLevel, savedLevelFolder, savedKelvaneFolder, savedProgram;
};

// Makes `folder` hold the game's data: "assets" linked to the source tree's, and "level
// editor" with `blueprint` as its blueprint.png.
void layOutGameData(const std::filesystem::path& folder, const sf::Image& blueprint);
// Every file and folder under `folder`, relative to it: what a command made shows up as a
// difference between two of these.
std::set<std::string> everythingUnder(const std::filesystem::path& folder);
// Writes text to a file.
void writeText(const std::filesystem::path& file, const std::string& text);

// What runCommandLine answered, and what it wrote on each stream.
struct CommandOutcome {
    int code;
    std::string out;
    std::string err;
    Plan plan;
};
// runCommandLine on the arguments, as main hands them over (the program's name first).
CommandOutcome runKelvane(std::vector<std::string> arguments);
