// The tests' scratch folders: mkdtemp under the temporary directory, so tests running side
// by side never share one, and remove_all at the end.
#include "support/scratch_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

ScratchFolder::ScratchFolder(const char* name) {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / (std::string(name) + "-XXXXXX")).string();
    if (!error && mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) {
        std::filesystem::remove_all(path, ignored);
    }
}
