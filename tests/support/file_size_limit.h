// A full disk without filling one: while a FileSizeLimit lives, no file of this process
// grows past a size (RLIMIT_FSIZE), and a write past it fails with EFBIG instead of killing
// the process with SIGXFSZ.
#pragma once

#include <csignal>
#include <sys/resource.h>

struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // What was there before, put back at the end.
    rlimit saved;
    void (*savedHandler)(int);
};
