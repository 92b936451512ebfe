// The blueprint file the game plays: which one, how it looked on disk when it was last read,
// and reading it with whatever is wrong with it told on standard error.
#pragma once

#include <cstdint>
#include <string>

// What a file looks like on disk: enough to notice it overwritten, replaced or removed.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// The file the game plays: "level editor/blueprint.png" unless the command line names another.
extern std::string levelPath;
// levelPath's stamp, taken just before it was last read.
extern FileStamp levelStamp;

// The stamp of the file at path now (a file that is not there has exists false).
FileStamp stampOf(const std::string& path);
bool sameStamp(const FileStamp& a, const FileStamp& b);

// Reads levelPath into the level's records and says on standard error what is wrong with it:
// the file's own problem, or the level's (at most ten lines). A file that cannot be read gives
// an empty level and keeps the start values; a level without a start puts the bot at the
// window's top-left corner.
void openLevelFile();
// The same, except that a file that cannot be read leaves the level as it was. Returns
// whether the level was replaced.
bool reopenLevelFile();
