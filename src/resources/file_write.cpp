// Writing files whole or not at all, with plain system calls: a temporary file beside the
// target, given the target's permissions, written, fsync'd and renamed over it. A device,
// a pipe or standard output is written in place, and its write errors are reported.
#include "resources/file_write.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel follows on a path before it gives up (ELOOP).
constexpr int linksFollowed = 40;

bool writeAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t count = write(fd, data, size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            error = count < 0 ? errno : ENOSPC;
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

bool fail(FileInProgress& file, int error, std::string& problem) {
    abandonFile(file);
    problem = writeProblem(error);
    return false;
}

// Opens a target that is not a regular file where it is. A pipe is opened without waiting
// for a reader, then written to as a pipe is, waiting while it is full.
bool openInPlace(FileInProgress& file, const std::string& path, mode_t mode, std::string& problem) {
    if (S_ISDIR(mode)) {
        problem = writeProblem(EISDIR);
        return false;
    }
    file.fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        problem = writeProblem(errno);
        return false;
    }
    fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    file.target = path;
    file.temporary.clear();
    return true;
}

} // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

unsigned newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A rename is only durable once the folder's entry is on the disk too; a folder that cannot
// be synced (some network file systems) leaves the file whole all the same.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string writeProblem(int error) {
    switch (error) {
    case ENOSPC:
        return "no space left on the disk";
    case EDQUOT:
        return "the disk quota is used up";
    case EFBIG:
        return "larger than the system lets a file grow";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "the disk is read-only";
    case ENOENT:
    case ENOTDIR:
        return "no such folder";
    case EISDIR:
        return "it is a folder";
    case ENXIO:
        return "nothing reads from it";
    case ELOOP:
        return "too many symbolic links on its way";
    default: {
        std::string words = std::generic_category().message(error);
        if (!words.empty()) {
            words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
        }
        return words;
    }
    }
}

std::string linkDestination(const std::string& path) {
    std::string at = path;
    for (int followed = 0; followed < linksFollowed; ++followed) {
        struct stat status;
        if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return at;
        }
        std::vector<char> link(static_cast<std::size_t>(status.st_size) + 256);
        const ssize_t length = readlink(at.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            return at;
        }
        const std::string to(link.data(), static_cast<std::size_t>(length));
        at = to[0] == '/' ? to : folderOf(at) + "/" + to;
    }
    return at;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool openTemporary(FileInProgress& file, const std::string& start, std::string& problem) {
    std::string pattern = start + "XXXXXX";
    file.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (file.fd < 0) {
        problem = writeProblem(errno);
        return false;
    }
    file.temporary = pattern;
    // Held until the file is closed: another editor's tidy-up leaves a file being written.
    flock(file.fd, LOCK_EX | LOCK_NB);
    return true;
}

bool beginFile(FileInProgress& file, const std::string& path, const std::string& tag,
               std::string& problem) {
    abandonFile(file);
    struct stat status;
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        return openInPlace(file, path, status.st_mode, problem);
    }
    file.target = linkDestination(path);
    if (!openTemporary(file, folderOf(file.target) + "/" + nameOf(file.target) + tag, problem)) {
        return false;
    }
    // The file keeps its permissions, and its owner where that may be given (a file of
    // another user's, written by root); otherwise the new file is the player's own.
    const bool ownerKept = exists && fchown(file.fd, status.st_uid, status.st_gid) == 0;
    static_cast<void>(ownerKept);
    fchmod(file.fd, exists ? status.st_mode & 07777 : newFileMode());
    return true;
}

bool appendToFile(FileInProgress& file, const std::string& bytes, std::string& problem) {
    int error = EBADF;
    if (file.fd < 0 || !writeAll(file.fd, bytes.data(), bytes.size(), error)) {
        return fail(file, error, problem);
    }
    return true;
}

bool finishFile(FileInProgress& file, std::string& problem) {
    if (file.fd < 0) {
        return fail(file, EBADF, problem);
    }
    if (file.temporary.empty()) {
        const int closed = close(file.fd);
        file.fd = -1;
        return closed == 0 || errno == EINTR || fail(file, errno, problem);
    }
    // A network file system may only report a failed write when the file is closed.
    if (fsync(file.fd) != 0) {
        return fail(file, errno, problem);
    }
    const int closed = close(file.fd);
    file.fd = -1;
    if ((closed != 0 && errno != EINTR) || rename(file.temporary.c_str(), file.target.c_str())) {
        return fail(file, errno, problem);
    }
    file.temporary.clear();
    syncFolder(folderOf(file.target));
    return true;
}

void abandonFile(FileInProgress& file) {
    if (file.fd >= 0) {
        close(file.fd);
        file.fd = -1;
    }
    if (!file.temporary.empty()) {
        unlink(file.temporary.c_str());
        file.temporary.clear();
    }
}

bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& problem) {
    FileInProgress file;
    return beginFile(file, path, ".writing-", problem) && appendToFile(file, bytes, problem) &&
           finishFile(file, problem);
}
