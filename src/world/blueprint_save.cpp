// Saving an edited blueprint through the one writer of whole files, the PNG encoded straight
// into it, with the stamp it was saved with; and the recovery copy, named, written, found, removed,
// and made again from what a killed save left.
#include "world/blueprint_save.h"

#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/png_write.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What a save's temporary file is called after its target, before six random characters:
// "my level.png.saving-a8F3kz".
const std::string savingTag = ".saving-";
// How many random characters the writer puts after the tag.
constexpr std::size_t randomCharacters = 6;

bool newer(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Whether `name` is `stem` followed by the saving tag and the writer's random characters.
bool isUnfinishedSave(const std::string& name, const std::string& stem) {
    const std::string start = stem + savingTag;
    if (name.size() != start.size() + randomCharacters || name.compare(0, start.size(), start)) {
        return false;
    }
    for (std::size_t at = start.size(); at < name.size(); ++at) {
        if (!std::isalnum(static_cast<unsigned char>(name[at]))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool saveBlueprint(const std::string& path, const sf::Image& picture, FileStamp& saved,
                   std::string& problem) {
    return saveBlueprint(path, viewOf(picture), saved, problem);
}

bool saveBlueprint(const std::string& path, RgbaView picture, FileStamp& saved,
                   std::string& problem) {
    FileInProgress file;
    if (!beginFile(file, path, savingTag, problem) || !encodePngInto(picture, file, problem)) {
        return false;
    }
    // Renaming the file into place changes neither its inode nor its modification time.
    const FileStamp written = file.temporary.empty() ? FileStamp{} : stampOfOpenFile(file.fd);
    if (!finishFile(file, problem)) {
        return false;
    }
    saved = written.exists ? written : stampOf(path);
    return true;
}

std::string recoveryCopyName(const std::string& path) {
    const std::string target = linkDestination(path);
    const std::size_t slash = target.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameAt) + "." + target.substr(nameAt) + ".unsaved";
}

bool writeRecoveryCopy(const std::string& path, const sf::Image& picture, std::string& problem) {
    FileInProgress file;
    if (!beginFile(file, recoveryCopyName(path), savingTag, problem)) {
        return false;
    }
    // A blueprint kept private keeps its unsaved work private too.
    struct stat blueprint;
    if (!file.temporary.empty() && stat(path.c_str(), &blueprint) == 0) {
        fchmod(file.fd, blueprint.st_mode & 0666);
    }
    // Written as the editor closes or its display goes: soon done matters more than small.
    return encodePngInto(viewOf(picture), file, problem, QuickPng) && finishFile(file, problem);
}

bool findRecoveryCopy(const std::string& path, RecoveryCopy& copy) {
    const std::string name = recoveryCopyName(path);
    struct stat status;
    if (stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    struct stat blueprint;
    copy.path = name;
    copy.olderThanFile =
        stat(path.c_str(), &blueprint) == 0 && newer(blueprint.st_mtim, status.st_mtim);
    return true;
}

bool removeRecoveryCopy(const std::string& path, std::string& problem) {
    if (unlink(recoveryCopyName(path).c_str()) != 0 && errno != ENOENT) {
        problem = writeProblem(errno);
        return false;
    }
    return true;
}

void tidyUnfinishedSaves(const std::string& path) {
    const std::filesystem::path target = linkDestination(path);
    const std::string name = target.filename().string();
    const std::string copyName = recoveryCopyName(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    struct stat status;
    bool haveCopy = stat(copyName.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    timespec newest = haveCopy ? status.st_mtim : timespec{};
    // Gathered first: the folder is not changed while it is being read.
    std::vector<std::string> leftovers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string leftover = entry.path().filename().string();
        if ((isUnfinishedSave(leftover, name) ||
             isUnfinishedSave(leftover, "." + name + ".unsaved")) &&
            entry.is_regular_file(error)) {
            leftovers.push_back(entry.path().string());
        }
    }
    for (const std::string& file : leftovers) {
        sf::Image picture;
        std::string problem;
        if (readPngFile(file, picture, problem) && stat(file.c_str(), &status) == 0 &&
            (!haveCopy || newer(status.st_mtim, newest)) &&
            std::rename(file.c_str(), copyName.c_str()) == 0) {
            haveCopy = true;
            newest = status.st_mtim;
        } else {
            unlink(file.c_str());
        }
    }
}
