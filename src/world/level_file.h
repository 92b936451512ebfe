// The blueprint file the game plays: which one, how it looked on disk when it was last read,
// and reading it with whatever is wrong with it told on standard error. The read and its use
// are apart, so a large level can be read away from the main thread.
#pragma once

#include "resources/picture_names.h"
#include "world/level.h"
#include "world/level_check.h"

#include <atomic>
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

// A level file read, and nothing of the game's touched: what useLevelRead puts in place.
struct LevelRead {
    FileStamp stamp;       // the file's stamp just before it was read
    bool readable = false; // a PNG picture was read; else `problem` says why not
    bool stopped = false;  // the read was stopped halfway: nothing else in it holds
    std::string problem;   // the file's own problem, in a few words
    LevelCheck check;      // what the level holds and what is wrong with it
    LevelRecords records;  // the level's records, when it can be played
    PictureNames names;    // the names in the file's text chunks, when it was read
};

// The file the game plays: "level editor/blueprint.png" unless the command line names another.
extern std::string levelPath;
// levelPath's stamp, taken just before it was last read.
extern FileStamp levelStamp;
// The names levelPath carried when its level was put in play (none for an empty level).
extern PictureNames levelNames;
// Why the last read of levelPath left no level of it in play, in a few words ("no such
// file"); "" when its level is in play.
extern std::string levelReadProblem;

// The stamp of the file at path now (a file that is not there has exists false).
FileStamp stampOf(const std::string& path);
// The stamp of the file open as `fd` now (exists false when it cannot be told).
FileStamp stampOfOpenFile(int fd);
bool sameStamp(const FileStamp& a, const FileStamp& b);

// Reads the blueprint at path into `read`: the file read whole, its pixels decoded once into
// one buffer and read in one pass. Touches none of the game's state, so any thread may run it.
// While `stop` (when given) is set, it gives up within a row or so with `stopped` set.
void readLevel(const std::string& path, LevelRead& read, const std::atomic<bool>* stop = nullptr);
// Why `read` cannot be played: the file's problem, or the level's when it is too large to
// play; "" when it can.
std::string unplayableProblem(const LevelRead& read);
// Puts a finished read in place (the main thread's part): says on standard error what is wrong
// with the file or the level (at most ten lines) and takes its stamp as levelStamp. A file that
// cannot be read, or a level too large to play, leaves the level as it was when
// `keepOnFailure`, else gives an empty level that keeps the start values; a level without a
// start puts the bot at the window's top-left corner. Returns whether the file's level is now
// the one in play.
bool useLevelRead(LevelRead& read, bool keepOnFailure);

// Reads levelPath and puts it in place, on this thread: useLevelRead(read, false).
void openLevelFile();
// The same, keeping the level on failure. Returns whether the level was replaced.
bool reopenLevelFile();
