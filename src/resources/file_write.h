// Writing files whole or not at all: every file the game writes goes into a temporary file
// beside its target, synced, then renamed over it, so a full disk or a crash never leaves a
// player's file cut short. A target that is not a regular file is written in place.
#pragma once

#include <cstddef>
#include <string>

// A file being written as it goes (a recording). `temporary` is "" when the target is not a
// regular file and is written in place.
struct FileInProgress {
    int fd = -1;           // -1: nothing open
    std::string target;    // where the file goes in the end: a link's destination, not the link
    std::string temporary; // the file written until the end, beside the target
};

// Writes `bytes` to the file at `path`: whole, with the permissions the file had (or those a
// new file gets), or not at all. A symbolic link is followed and its destination replaced.
// False with the reason in a few words in `problem` ("no space left on the disk").
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& problem);

// Opens `file` for `path`: a temporary file named after the target, its name followed by
// `tag` and six random characters ("run.txt.recording-a8F3kz"), locked (flock) while open.
// False with the reason.
bool beginFile(FileInProgress& file, const std::string& path, const std::string& tag,
               std::string& problem);
// Opens `file`'s temporary file alone: a new file named `start` and six random characters,
// locked while it is written (a tidy-up of half-written files passes it over). The target
// is the caller's to set. False with the reason.
bool openTemporary(FileInProgress& file, const std::string& start, std::string& problem);
// Appends to the file; false with the reason when not all of it could be written.
bool appendToFile(FileInProgress& file, const std::string& bytes, std::string& problem);
// Syncs the file and renames it over its target; on failure it is removed, the target left
// as it was, and false returned with the reason. Either way `file` is closed.
bool finishFile(FileInProgress& file, std::string& problem);
// Closes the file and removes it: the target stays as it was.
void abandonFile(FileInProgress& file);

// The folder a path names a file in ("." for a bare name, "/" at the root), and the file's name.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
// Where a write to `path` lands: the destination of a chain of symbolic links, or `path`.
std::string linkDestination(const std::string& path);
// Whether two paths name the same file, links followed (false when either is missing).
bool sameFile(const std::string& a, const std::string& b);
// The permissions a plain create gives a new file, the umask applied.
unsigned newFileMode();
// Syncs a folder's entries to the disk, so a rename in it lasts; quietly nothing if it cannot.
void syncFolder(const std::string& folder);
// A reason in a few words for the system's error number, as problems say it.
std::string writeProblem(int error);
