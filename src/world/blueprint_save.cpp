// Saving an edited blueprint through the one writer of whole files, the PNG encoded straight
// into it, with the stamp it was saved with; and the recovery copies, written by their own
// writer (lstat, mkostemp, a rename that replaces nothing foreign), found, removed, and made
// again from what a killed save left.
#include "world/blueprint_save.h"

#include "resources/image_file.h"
#include "resources/png_write.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a save's temporary file is called after its target, before six random characters:
// "my level.png.saving-a8F3kz".
const std::string savingTag = ".saving-";
// How many random characters the writer puts after the tag.
constexpr std::size_t randomCharacters = 6;
const std::string pngEnding = ".png";

bool newer(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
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

// Whether `entry` is one of `name`'s numbered names.
bool isCopyName(const std::string& entry, const std::string& name) {
    if (entry == name) {
        return true;
    }
    const bool png = endsWith(name, pngEnding) && name.size() > pngEnding.size();
    const std::string start = (png ? name.substr(0, name.size() - pngEnding.size()) : name) + "-";
    const std::string end = png ? pngEnding : "";
    if (entry.size() <= start.size() + end.size() || entry.compare(0, start.size(), start) ||
        !endsWith(entry, end)) {
        return false;
    }
    const std::string digits = entry.substr(start.size(), entry.size() - start.size() - end.size());
    if (digits.size() > 6 || digits[0] == '0') {
        return false;
    }
    for (char digit : digits) {
        if (!std::isdigit(static_cast<unsigned char>(digit))) {
            return false;
        }
    }
    return std::stoi(digits) >= 2;
}

std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    return "a device or socket";
}

// The copy at `path`, as lstat saw it there.
RecoveryCopy copyAt(const std::string& path, const struct stat& status) {
    RecoveryCopy copy;
    copy.path = path;
    copy.device = status.st_dev;
    copy.inode = status.st_ino;
    copy.modified = status.st_mtim;
    return copy;
}

bool isThat(const struct stat& status, const RecoveryCopy& copy) {
    return !copy.path.empty() && S_ISREG(status.st_mode) && status.st_dev == copy.device &&
           status.st_ino == copy.inode;
}

enum Placed { PlacedThere, NameTaken, PlaceFailed };

// Moves `from` to `to` only where nothing is at `to`: renameat2's no-replace, or on a file
// system without it a hard link, then the plain rename where neither is had (FAT).
Placed placeWhereFree(const std::string& from, const std::string& to, int& error) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return PlacedThere;
    }
    if (errno == EEXIST) {
        return NameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        error = errno;
        return PlaceFailed;
    }
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return PlacedThere;
    }
    if (errno == EEXIST) {
        return NameTaken;
    }
    struct stat there;
    if (lstat(to.c_str(), &there) == 0) {
        return NameTaken;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        return PlacedThere;
    }
    error = errno;
    return PlaceFailed;
}

// Permissions for a copy of the blueprint `level`: its own, or a new file's.
unsigned copyMode(const std::string& level) {
    struct stat blueprint;
    return stat(level.c_str(), &blueprint) == 0 ? blueprint.st_mode & 0666 : newFileMode();
}

bool encodeQuickly(RgbaView picture, const PictureNames& names, FileInProgress& file,
                   std::string& problem) {
    // Written as the editor closes or its display goes: soon done matters more than small.
    return encodePngInto(picture, file, problem, QuickPng, names);
}

} // namespace

bool saveBlueprint(const std::string& path, const sf::Image& picture, FileStamp& saved,
                   std::string& problem) {
    return saveBlueprint(path, viewOf(picture), saved, problem);
}

bool saveBlueprint(const std::string& path, RgbaView picture, FileStamp& saved,
                   std::string& problem, const PictureNames& names) {
    FileInProgress file;
    if (!beginFile(file, path, savingTag, problem) ||
        !encodePngInto(picture, file, problem, SmallPng, names)) {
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

std::string numberedCopyName(const std::string& name, int number) {
    if (number <= 1) {
        return name;
    }
    const std::string suffix = "-" + std::to_string(number);
    if (endsWith(name, pngEnding) && name.size() > pngEnding.size()) {
        return name.substr(0, name.size() - pngEnding.size()) + suffix + pngEnding;
    }
    return name + suffix;
}

bool writeOwnFile(const std::string& folder, const std::string& name, int lastNumber, unsigned mode,
                  const RecoveryCopy& own,
                  const std::function<bool(FileInProgress&, std::string&)>& fill,
                  RecoveryCopy& written, std::string& problem) {
    FileInProgress file;
    if (!openTemporary(file, inFolder(folder, name) + savingTag, problem)) {
        return false;
    }
    fchmod(file.fd, mode);
    if (!fill(file, problem)) {
        abandonFile(file);
        return false;
    }
    struct stat status;
    if (fsync(file.fd) != 0 || fstat(file.fd, &status) != 0) {
        problem = writeProblem(errno);
        abandonFile(file);
        return false;
    }
    for (int number = 1; number <= lastNumber; ++number) {
        const std::string at = inFolder(folder, numberedCopyName(name, number));
        struct stat there;
        int error = 0;
        Placed placed = NameTaken;
        if (lstat(at.c_str(), &there) == 0) {
            // Only this editor's own copy is replaced; anything else there is passed over.
            if (isThat(there, own) && own.path == at) {
                placed = std::rename(file.temporary.c_str(), at.c_str()) == 0 ? PlacedThere
                                                                              : PlaceFailed;
                error = errno;
            }
        } else if (errno == ENOENT) {
            placed = placeWhereFree(file.temporary, at, error);
        } else {
            placed = PlaceFailed;
            error = errno;
        }
        if (placed == PlaceFailed) {
            problem = writeProblem(error);
            abandonFile(file);
            return false;
        }
        if (placed == PlacedThere) {
            file.temporary.clear();
            abandonFile(file);
            syncFolder(folder);
            written = copyAt(at, status);
            return true;
        }
    }
    problem = "every name for it is taken";
    abandonFile(file);
    return false;
}

namespace {

// Writes `picture` into `folder` as `name` or its numbered names, as private as the blueprint
// `level`.
bool writePictureCopy(const std::string& folder, const std::string& name, const std::string& level,
                      RgbaView picture, const PictureNames& names, const RecoveryCopy& own,
                      RecoveryCopy& written, std::string& problem) {
    return writeOwnFile(
        folder, name, copyNamesTried, copyMode(level), own,
        [&picture, &names](FileInProgress& file, std::string& why) {
            return encodeQuickly(picture, names, file, why);
        },
        written, problem);
}

} // namespace

bool writeRecoveryCopy(const std::string& level, RgbaView picture, const RecoveryCopy& own,
                       RecoveryCopy& written, std::string& problem, const PictureNames& names) {
    // A blueprint kept private keeps its unsaved work private too.
    return writePictureCopy(folderOf(level), "." + nameOf(level) + ".unsaved", level, picture,
                            names, own, written, problem);
}

bool writeCopyInto(const std::string& folder, const std::string& level, RgbaView picture,
                   const RecoveryCopy& own, RecoveryCopy& written, std::string& problem,
                   const PictureNames& names) {
    return writePictureCopy(folder, nameOf(level), level, picture, names, own, written, problem);
}

std::vector<RecoveryCopy> findCopiesIn(const std::string& folder, const std::string& name,
                                       std::vector<StrangerAtCopy>& strangers) {
    std::vector<RecoveryCopy> copies;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return copies;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        if (isCopyName(entry->d_name, name)) {
            names.push_back(entry->d_name);
        }
    }
    closedir(listing);
    for (const std::string& found : names) {
        const std::string path = inFolder(folder, found);
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) {
            continue;
        }
        if (S_ISREG(status.st_mode)) {
            copies.push_back(copyAt(path, status));
        } else {
            strangers.push_back({path, kindOf(status.st_mode)});
        }
    }
    std::sort(copies.begin(), copies.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
        return newer(a.modified, b.modified) || (!newer(b.modified, a.modified) && a.path < b.path);
    });
    std::sort(strangers.begin(), strangers.end(),
              [](const StrangerAtCopy& a, const StrangerAtCopy& b) { return a.path < b.path; });
    return copies;
}

std::vector<RecoveryCopy> findRecoveryCopies(const std::string& level,
                                             std::vector<StrangerAtCopy>& strangers) {
    std::vector<RecoveryCopy> copies =
        findCopiesIn(folderOf(level), "." + nameOf(level) + ".unsaved", strangers);
    struct stat blueprint;
    if (stat(level.c_str(), &blueprint) == 0) {
        for (RecoveryCopy& copy : copies) {
            copy.olderThanFile = newer(blueprint.st_mtim, copy.modified);
        }
    }
    return copies;
}

bool removeOwnCopy(const RecoveryCopy& copy, std::string& problem) {
    struct stat status;
    if (copy.path.empty() || lstat(copy.path.c_str(), &status) != 0 || !isThat(status, copy)) {
        return true;
    }
    if (unlink(copy.path.c_str()) != 0 && errno != ENOENT) {
        problem = writeProblem(errno);
        return false;
    }
    return true;
}

void tidyUnfinishedSaves(const std::string& level) {
    const std::string folder = folderOf(level);
    const std::string name = nameOf(level);
    const std::string copyName = "." + name + ".unsaved";
    // Gathered first: the folder is not changed while it is being read.
    std::vector<std::string> leftovers;
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            const std::string leftover = entry->d_name;
            if (isUnfinishedSave(leftover, name) || isUnfinishedSave(leftover, copyName)) {
                leftovers.push_back(inFolder(folder, leftover));
            }
        }
        closedir(listing);
    }
    std::sort(leftovers.begin(), leftovers.end());
    for (const std::string& file : leftovers) {
        const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat status;
        if (fd < 0) {
            continue;
        }
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
            flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            continue;
        }
        sf::Image picture;
        std::string problem;
        const bool whole = readPngFile(file, picture, problem);
        bool kept = false;
        if (whole) {
            for (int number = 1; number <= copyNamesTried && !kept; ++number) {
                int error = 0;
                const Placed placed = placeWhereFree(
                    file, inFolder(folder, numberedCopyName(copyName, number)), error);
                kept = placed == PlacedThere;
                if (placed == PlaceFailed) {
                    break;
                }
            }
        }
        // A whole picture that found no free name stays where it is, for the next time.
        if (!whole) {
            unlink(file.c_str());
        }
        close(fd);
    }
}
