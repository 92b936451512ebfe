// The file size limit and the ignored signal, set and put back; only the soft limit moves,
// so raising it again needs no privilege.
#include "support/file_size_limit.h"

FileSizeLimit::FileSizeLimit(rlim_t bytes) : saved{}, savedHandler(SIG_DFL) {
    getrlimit(RLIMIT_FSIZE, &saved);
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
}
