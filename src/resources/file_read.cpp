// Reading a file that came from outside: one open, one check of what the file is, one read
// to its end within a cap, and the words a player is told when any of it fails.
#include "resources/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

std::string openProblem(int error) {
    switch (error) {
    case ENOENT:
        return "no such file";
    case ENOTDIR:
        return "no such file (part of its path is not a folder)";
    case EACCES:
    case EPERM:
        return "not readable (permission denied)";
    case ELOOP:
        return "not readable (too many symbolic links on its way)";
    case ENXIO:
        return "not a regular file (nothing answers behind it)";
    default:
        return "could not be opened (" + errnoText(error) + ")";
    }
}

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(mode)) {
        return "it is a pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket";
    }
    return "it is neither a file nor a folder";
}

std::string tooLargeProblem(std::uint64_t bytes, std::uint64_t cap) {
    constexpr std::uint64_t megabyte = 1024 * 1024;
    const std::string most = cap % megabyte == 0 ? std::to_string(cap / megabyte) + " MB"
                                                 : std::to_string(cap) + " bytes";
    return "too large (a file of " + std::to_string(bytes) + " bytes; at most " + most + ")";
}

// Opens path for reading, a regular file only, and tells its size.
bool openRegular(const std::string& path, int& fd, std::uint64_t& size, std::string& problem) {
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
    // O_NOCTTY: a terminal named by mistake must not become the game's controlling terminal.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem = openProblem(errno);
        return false;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        problem = "could not be read (" + errnoText(errno) + ")";
    } else if (!S_ISREG(status.st_mode)) {
        problem = std::string("not a regular file (") + fileKind(status.st_mode) + ")";
    } else {
        size = static_cast<std::uint64_t>(status.st_size);
        return true;
    }
    close(fd);
    fd = -1;
    return false;
}

// Reads into bytes from `got` on, until the file ends or holds more than `stop` bytes.
bool readUpTo(int fd, std::uint64_t stop, std::vector<unsigned char>& bytes, std::size_t& got,
              std::string& problem) {
    for (;;) {
        if (got == bytes.size()) {
            bytes.resize(bytes.size() + 64 * 1024);
        }
        const ssize_t count = read(fd, bytes.data() + got, bytes.size() - got);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            problem = "could not be read (" + errnoText(errno) + ")";
            return false;
        }
        if (count == 0) {
            return true;
        }
        got += static_cast<std::size_t>(count);
        if (got > stop) {
            return true;
        }
    }
}

} // namespace

bool readRegularFile(const std::string& path, std::uint64_t cap, std::vector<unsigned char>& bytes,
                     std::string& problem) {
    bytes.clear();
    int fd = -1;
    std::uint64_t declared = 0;
    if (!openRegular(path, fd, declared, problem)) {
        return false;
    }
    if (declared > cap) {
        close(fd);
        problem = tooLargeProblem(declared, cap);
        return false;
    }
    // The size is only a first guess: a file still being written may grow or shrink, and
    // the cap holds for what is read, not for what was declared.
    bytes.resize(declared + 1);
    std::size_t got = 0;
    bool complete = readUpTo(fd, cap, bytes, got, problem);
    close(fd);
    if (complete && got > cap) {
        problem = tooLargeProblem(got, cap);
        complete = false;
    }
    if (!complete) {
        bytes = std::vector<unsigned char>();
        return false;
    }
    bytes.resize(got);
    return true;
}

bool readFileStart(const std::string& path, std::size_t limit, std::string& start,
                   std::string& problem, std::uint64_t cap) {
    start.clear();
    int fd = -1;
    std::uint64_t declared = 0;
    if (!openRegular(path, fd, declared, problem)) {
        return false;
    }
    if (declared > cap) {
        close(fd);
        problem = tooLargeProblem(declared, cap);
        return false;
    }
    std::vector<unsigned char> bytes(limit);
    std::size_t got = 0;
    const bool read = limit == 0 || readUpTo(fd, limit - 1, bytes, got, problem);
    close(fd);
    if (read) {
        start.assign(bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(std::min(got, limit)));
    }
    return read;
}
