// Reading the played blueprint: the file is read into a picture and records of their own
// first, so a file that turns out unreadable can leave the level in play untouched, and the
// reading can run on another thread while the level in play goes on.
#include "world/level_file.h"

#include "resources/image_file.h"

#include <iostream>
#include <sys/stat.h>

std::string levelPath = blueprintPath;
FileStamp levelStamp;
std::string levelReadProblem;
PictureNames levelNames;

namespace {

FileStamp stampOfStatus(const struct stat& status) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modifiedSeconds = status.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp stampOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? stampOfStatus(status) : FileStamp{};
}

FileStamp stampOfOpenFile(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? stampOfStatus(status) : FileStamp{};
}

bool sameStamp(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

void readLevel(const std::string& path, LevelRead& read, const std::atomic<bool>* stop) {
    read = LevelRead();
    // The stamp comes first: a save that lands while the file is read changes it again.
    read.stamp = stampOf(path);
    RgbaPixels pixels;
    if (!readPngPixels(path, pixels, read.problem, stop, &read.names)) {
        read.stopped = stop != nullptr && stop->load();
        return;
    }
    read.readable = true;
    read.stopped = !readBlueprint(viewOf(pixels), read.check, &read.records, stop);
}

std::string unplayableProblem(const LevelRead& read) {
    if (!read.readable) {
        return read.problem;
    }
    if (tooLargeToPlay(read.check.summary)) {
        for (const LevelProblem& problem : read.check.problems) {
            if (problem.fatal) {
                return problem.text;
            }
        }
        return "too large to play";
    }
    return "";
}

bool useLevelRead(LevelRead& read, bool keepOnFailure) {
    levelStamp = read.stamp;
    const std::string problem = unplayableProblem(read);
    if (!keepOnFailure || problem.empty()) {
        levelReadProblem = problem;
    }
    if (!read.readable) {
        std::cerr << describeImageProblem(levelPath, read.problem) + "\n";
    } else {
        reportLevelProblems(levelPath, read.check, std::cerr);
    }
    if (!read.readable || tooLargeToPlay(read.check.summary)) {
        if (!keepOnFailure) {
            LevelRecords empty = emptyLevelRecords();
            useLevelRecords(empty);
            levelNames = PictureNames();
        }
        return false;
    }
    if (read.check.summary.starts == 0) {
        // The records keep the start values a level lacks; a new level without a start must
        // not inherit the last one's.
        scrollX = startScrollX = playerStartX = playerStartY = 0;
    }
    useLevelRecords(read.records);
    levelNames = read.names;
    return true;
}

void openLevelFile() {
    LevelRead read;
    readLevel(levelPath, read);
    useLevelRead(read, false);
}

bool reopenLevelFile() {
    LevelRead read;
    readLevel(levelPath, read);
    return useLevelRead(read, true);
}
