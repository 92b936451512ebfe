// A folder of a test's own under the temporary directory: made fresh, and removed with all
// in it when the test ends, passed or failed.
#pragma once

#include <filesystem>

struct ScratchFolder {
    std::filesystem::path path; // empty when no folder could be made
    // `name` starts the folder's name, so a folder left by a killed test says whose it was.
    explicit ScratchFolder(const char* name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};
