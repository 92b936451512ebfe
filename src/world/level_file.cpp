// Reading the played blueprint: the file is read whole into a picture of its own first, so a
// file that turns out unreadable can leave the level in play untouched.
#include "world/level_file.h"

#include "resources/image_file.h"
#include "world/level.h"
#include "world/level_check.h"

#include <SFML/Graphics/Image.hpp>
#include <iostream>
#include <sys/stat.h>

std::string levelPath = blueprintPath;
FileStamp levelStamp;

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return stamp;
    }
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modifiedSeconds = status.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return stamp;
}

bool sameStamp(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

static bool readLevelFile(bool keepOnFailure) {
    // The stamp comes first: a save that lands while the file is read changes it again.
    levelStamp = stampOf(levelPath);
    sf::Image image;
    std::string problem;
    if (!readPngFile(levelPath, image, problem)) {
        std::cerr << describeImageProblem(levelPath, problem) + "\n";
        if (!keepOnFailure) {
            scanBlueprint(image);
        }
        return false;
    }
    const LevelCheck check = checkBlueprint(image);
    reportLevelProblems(levelPath, check, std::cerr);
    if (tooLargeToPlay(check.summary)) {
        if (!keepOnFailure) {
            scanBlueprint(sf::Image());
        }
        return false;
    }
    if (check.summary.starts == 0) {
        // The loader keeps the start values a level lacks; a new level without a start must
        // not inherit the last one's.
        scrollX = startScrollX = playerStartX = playerStartY = 0;
    }
    scanBlueprint(image);
    return true;
}

void openLevelFile() {
    readLevelFile(false);
}

bool reopenLevelFile() {
    return readLevelFile(true);
}
