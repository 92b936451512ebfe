// make bench: the CPU one tick of Kelvane costs on its play, pause and title screens, from
// the shipped level up to one of 40,000 columns, against the cheapest frame the renderer can
// show. One table and its goal lines.
#include "in_process.h"
#include "levels.h"
#include "settings.h"

#include "app/shell.h"
#include "common/state.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

double runSeconds = 1.0;
int repeats = 3;

double median(double* values, int count) {
    if (count <= 0) {
        return 0;
    }
    std::vector<double> sorted(values, values + count);
    std::sort(sorted.begin(), sorted.end());
    return count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

namespace {

const std::vector<int> generatedWidths = {200, 1000, 10000, 40000};
// The goals: how much dearer than the reference each may be.
const double levelSizeLimit = 1.2;
const double floorLimit = 1.6;

struct LevelResult {
    BenchLevel level;
    TickCosts ticks;
    std::string inProcessError;
};

double readSetting(const char* name, double fallback, double least) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || value < least) {
        std::fprintf(stderr, "kelvane_bench: ignoring %s=%s (a number, at least %g)\n", name, text,
                     least);
        return fallback;
    }
    return value;
}

std::string cpuModel() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown CPU";
}

// The first figure of /proc/loadavg: how many processes wanted a CPU, over the last minute.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string first;
    file >> first;
    return first.empty() ? "unknown" : first;
}

// What the bench is doing, on standard error, and since when.
void progress(const std::string& what) {
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    std::fprintf(stderr, "kelvane_bench: %3lds %s\n", static_cast<long>(elapsed.count()),
                 what.c_str());
}

std::string number(double value, int decimals) {
    if (value < 0) {
        return "n/a";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// How much dearer `cost` is than `reference`, or negative when either is missing.
double ratio(double cost, double reference) {
    return cost < 0 || reference <= 0 ? -1 : cost / reference;
}

const LevelResult* findLevel(const std::vector<LevelResult>& results, const std::string& name) {
    for (const LevelResult& result : results) {
        if (result.level.name == name) {
            return &result;
        }
    }
    return nullptr;
}

void printTable(const std::vector<LevelResult>& results) {
    std::printf("\n%-7s %7s %6s | %-31s\n", "", "", "", "CPU ms per tick, in-process");
    std::printf("%-7s %7s %6s | %7s %7s %7s %7s\n", "level", "columns", "walls", "play", "pause",
                "title", "floor");
    std::vector<double> floors;
    for (const LevelResult& result : results) {
        const TickCosts& t = result.ticks;
        std::printf("%-7s %7d %6d | %7s %7s %7s %7s\n", result.level.name.c_str(),
                    result.level.columns, result.level.walls, number(t.play, 2).c_str(),
                    number(t.pause, 2).c_str(), number(t.title, 2).c_str(),
                    number(t.floor, 2).c_str());
        if (t.floor >= 0) {
            floors.push_back(t.floor);
        }
    }
    std::printf("floor: the background picture drawn and displayed 30 times a second, measured "
                "between the play runs: %s ms per frame (median)\n",
                floors.empty()
                    ? "n/a"
                    : number(median(floors.data(), static_cast<int>(floors.size())), 2).c_str());
    for (const LevelResult& result : results) {
        if (!result.inProcessError.empty()) {
            std::printf("%s, in-process: %s\n", result.level.name.c_str(),
                        result.inProcessError.c_str());
        }
    }
}

// One "name 1.23x" item of a goal line; false when it misses the limit or was not measured.
bool judge(std::string& line, const std::string& name, double value, double limit) {
    line += "  " + name + " " + (value < 0 ? std::string("n/a") : number(value, 2) + "x");
    return value >= 0 && value <= limit;
}

void printGoal(const char* title, const std::string& items, bool pass) {
    std::printf("%s:%s  %s\n", title, items.c_str(), pass ? "PASS" : "FAIL");
}

void printGoals(const std::vector<LevelResult>& results) {
    std::printf("\n");
    const LevelResult* small = findLevel(results, "200");
    const double smallPlay = small != nullptr ? small->ticks.play : -1;
    std::string items;
    bool pass = true;
    for (const char* name : {"10000", "40000"}) {
        const LevelResult* big = findLevel(results, name);
        pass &= judge(items, name, ratio(big != nullptr ? big->ticks.play : -1, smallPlay),
                      levelSizeLimit);
    }
    printGoal("(a) play tick vs 200 columns, at most 1.2x", items, pass);

    items.clear();
    pass = true;
    for (const LevelResult& result : results) {
        pass &= judge(items, result.level.name, ratio(result.ticks.play, result.ticks.floor),
                      floorLimit);
    }
    printGoal("(b) play tick vs floor, at most 1.6x", items, pass);
}

int runBench(const std::string& scratch) {
    runSeconds = readSetting("BENCH_RUN_SECONDS", runSeconds, 0.1);
    repeats = static_cast<int>(readSetting("BENCH_REPEATS", repeats, 1));

    // Xvfb starts afresh whenever its last client leaves, and a connection made meanwhile
    // fails; this one stays open while the bench's windows come and go.
    XInitThreads();
    Display* keepServer = XOpenDisplay(nullptr);
    if (keepServer == nullptr) {
        std::fprintf(stderr, "kelvane_bench: cannot open the X display (run it under "
                             "tests/with-xvfb.sh)\n");
        return 1;
    }

    std::vector<BenchLevel> levels;
    if (!prepareLevels(scratch, KELVANE_SOURCE_DIR, generatedWidths, levels)) {
        return 1;
    }
    if (!openBenchWindow(KELVANE_SOURCE_DIR)) {
        return 1;
    }
    std::printf("Kelvane tick bench: CPU time of the whole process (every thread, the OpenGL "
                "driver's too)\n");
    std::printf("machine: %u CPUs, %s; OpenGL: %s, under Xvfb\n",
                std::thread::hardware_concurrency(), cpuModel().c_str(), rendererName().c_str());
    std::printf("CPU ms per tick: runFrame and display in the bench's process on the game's %d "
                "ms rhythm, %.1f s runs, median of %d\n",
                tickSlotMs, runSeconds, repeats);
    const std::string loadBefore = loadAverage();
    progress("started");
    std::fflush(stdout);

    std::vector<LevelResult> results;
    for (const BenchLevel& level : levels) {
        LevelResult result;
        result.level = level;
        progress("level " + level.name);
        measureLevel(level, result.ticks, result.inProcessError);
        results.push_back(result);
    }

    printTable(results);
    std::printf("load average over 1 minute: %s at the start, %s at the end (other work on the "
                "machine adds noise)\n",
                loadBefore.c_str(), loadAverage().c_str());
    printGoals(results);
    XCloseDisplay(keepServer);
    return 0;
}

pid_t worker = -1;

void forwardSignal(int signal) {
    if (worker > 0) {
        kill(worker, signal);
    }
}

} // namespace

// The measuring runs in a child process; this one only removes the scratch folder once
// the child has ended, however it ended.
int main() {
    std::error_code error;
    const fs::path pattern = fs::temp_directory_path(error) / "kelvane-bench-XXXXXX";
    std::string folder = pattern.string();
    if (error || mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "kelvane_bench: cannot make a scratch folder in %s\n",
                     pattern.parent_path().c_str());
        return 1;
    }
    // Installed before the fork, so no signal slips between the two; the child puts the
    // defaults back.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        std::signal(signal, forwardSignal);
    }
    std::fflush(stdout);
    worker = fork();
    if (worker == 0) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            std::signal(signal, SIG_DFL);
        }
        const int code = runBench(folder);
        std::fflush(stdout);
        std::exit(code);
    }
    int status = 0;
    while (worker > 0 && waitpid(worker, &status, 0) < 0 && errno == EINTR) {
    }
    fs::remove_all(folder, error);
    if (worker < 0) {
        std::fprintf(stderr, "kelvane_bench: cannot start the measuring process\n");
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
