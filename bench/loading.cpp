// A load runs in a forked child: its peak resident memory is cleared to the resident memory
// before the load (/proc/self/clear_refs) and read after it (VmHWM), and it reports both
// figures to the bench through a pipe.
#include "loading.h"

#include "settings.h"

#include "world/level_file.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A line of /proc/self/status in kB ("VmHWM:  123 kB"); -1 when missing.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(wanted, 0) == 0) {
            return std::stol(line.substr(wanted.size()));
        }
    }
    return -1;
}

// The child's part: one load, then "milliseconds peak-kB" on the pipe.
[[noreturn]] void loadInChild(const BenchLevel& level, int out) {
    // The level's own problems (a huge level has some) are not the bench's output.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        dup2(quiet, 2);
    }
    if (chdir(level.folder.c_str()) != 0) {
        _exit(1);
    }
    // The peak starts from what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    openLevelFile();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long peak = statusKb("VmHWM") - before;
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.3f %ld\n", ms, peak);
    const bool written = write(out, text, static_cast<std::size_t>(length)) == length;
    _exit(written ? 0 : 1);
}

bool loadOnce(const BenchLevel& level, double& ms, double& peakMb, std::string& error) {
    int ends[2];
    if (pipe(ends) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        loadInChild(level, ends[1]);
    }
    close(ends[1]);
    std::string text;
    char buffer[64];
    ssize_t got = 0;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long peakKb = -1;
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %ld", &ms, &peakKb) != 2) {
        error = "the load did not finish";
        return false;
    }
    peakMb = static_cast<double>(peakKb) / 1024.0;
    return true;
}

} // namespace

bool timeLoad(const BenchLevel& level, double& loadMs, double& peakMb, std::string& error) {
    std::vector<double> times, peaks;
    for (int i = 0; i < repeats; ++i) {
        double ms = 0, mb = 0;
        if (!loadOnce(level, ms, mb, error)) {
            return false;
        }
        times.push_back(ms);
        peaks.push_back(mb);
    }
    loadMs = median(times.data(), static_cast<int>(times.size()));
    peakMb = 0;
    for (double mb : peaks) {
        peakMb = mb > peakMb ? mb : peakMb;
    }
    return true;
}
