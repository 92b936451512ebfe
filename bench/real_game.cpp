// The game's code runs untouched: the bench learns its screen from the pixels of its
// window, its pace from the X DAMAGE extension (each present of the software renderer is
// one image put into the window) and its CPU from /proc/<pid>/stat, which sums every
// thread, living or ended. The shared driver starts it, finds its window and presses its
// keys through XTEST, the path a player's keyboard takes; SIGSTOP and SIGCONT hold it while
// the bench times ticks of its own.
#include "real_game.h"

#include "settings.h"

#include "app/runs/run_file.h"
#include "common/state.h"
#include "driver/game_driver.h"
#include "world/level.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using driver::Millis;

namespace {

enum GameScreen { ScreenUnknown, ScreenTitle, ScreenPlay, ScreenPause };

// A slow level makes the game run eight ticks back to back before it reads its events
// again, so the way to a screen may take this long.
const double screenTimeoutSeconds = 90;
const Millis windowTimeout(20000);
const Millis closeTimeout(5000);
// One watch of the game lasts this long.
const double watchSeconds = 1.0;
const auto pollGap = std::chrono::milliseconds(20);

// The game of the level being played: a fresh one for each level, ended by stopRealGame.
// The window's updates arrive on the driver's connection to the X server.
std::unique_ptr<driver::Game> game;
int damageEventBase = 0;
Damage damage = 0;
long updates = 0;
// The screen the game was last brought to; a watch that finds another one is void.
GameScreen shownScreen = ScreenUnknown;

bool gameRunning() {
    return game != nullptr && driver::running(*game);
}

// CPU seconds the whole process has used: utime and stime of /proc/<pid>/stat, which
// include every thread, ended ones too.
double gameCpuSeconds() {
    std::ifstream file("/proc/" + std::to_string(game->pid) + "/stat");
    std::string line;
    std::getline(file, line);
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) {
        return -1;
    }
    std::istringstream fields(line.substr(nameEnd + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 to 13, then utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i) {
        fields >> field;
    }
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Seconds the game's threads have waited, ready to run, for a CPU that other programs
// held: the second figure of each thread's /proc schedstat. A busy machine, not the game,
// is what makes this large.
double gameWaitSeconds() {
    std::error_code error;
    const fs::path tasks = "/proc/" + std::to_string(game->pid) + "/task";
    unsigned long long waited = 0;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream file(task.path() / "schedstat");
        unsigned long long running = 0, waiting = 0;
        if (file >> running >> waiting) {
            waited += waiting;
        }
    }
    return error ? -1 : static_cast<double>(waited) * 1e-9;
}

// Counts the window's updates: the raw report of each drawing request into it ends with
// an event whose `more` is false.
void countUpdates() {
    while (XPending(game->display) > 0) {
        XEvent event;
        XNextEvent(game->display, &event);
        if (event.type == damageEventBase + XDamageNotify &&
            !reinterpret_cast<XDamageNotifyEvent*>(&event)->more) {
            ++updates;
        }
    }
}

// Waits `seconds` while counting updates; false when the game ended meanwhile.
bool watch(double seconds) {
    const auto end = Clock::now() + Seconds(seconds);
    while (Clock::now() < end) {
        countUpdates();
        if (!gameRunning()) {
            return false;
        }
        std::this_thread::sleep_for(pollGap);
    }
    countUpdates();
    return true;
}

// The screen by what only it draws: the title and pause panels share their black outline,
// and only the pause panel holds the "Back to Menu" frame. Play shows neither.
GameScreen currentScreen() {
    const driver::Screenshot shot = driver::capture(*game);
    if (shot.width < windowWidth || shot.height < windowHeight) {
        return ScreenUnknown;
    }
    const auto black = [&](int x, int y) {
        const unsigned char* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    const auto blackRow = [&](int y, int left, int right) {
        for (int x = left; x <= right; ++x) {
            if (!black(x, y)) {
                return false;
            }
        }
        return true;
    };
    const auto blackColumn = [&](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            if (!black(x, y)) {
                return false;
            }
        }
        return true;
    };
    const bool panel = blackRow(60, 150, 1052) && blackColumn(151, 60, 561);
    const bool menuButton = blackRow(70, 160, 312) && blackColumn(161, 70, 97);
    if (!panel) {
        return ScreenPlay;
    }
    return menuButton ? ScreenPause : ScreenTitle;
}

bool waitForScreen(GameScreen wanted) {
    const auto end = Clock::now() + Seconds(screenTimeoutSeconds);
    while (Clock::now() < end) {
        if (!watch(0.1)) {
            return false;
        }
        if (currentScreen() == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

bool startRealGame(const std::string& gamePath, const BenchLevel& level, std::string& error) {
    game = std::make_unique<driver::Game>();
    updates = 0;
    damage = 0;
    if (!driver::makeScratch(*game, "bench-game", error) ||
        !driver::launch(*game, {gamePath, {}, {}, level.folder}, error)) {
        error = "cannot start " + gamePath + ": " + error;
        return false;
    }
    int damageErrorBase = 0;
    if (game->display == nullptr) {
        error = "cannot open the X display";
        return false;
    }
    if (!XDamageQueryExtension(game->display, &damageEventBase, &damageErrorBase)) {
        error = "the X server lacks the DAMAGE extension";
        return false;
    }
    // The bench's own window, also titled "Kelvane", was there before the game started.
    if (!driver::findWindow(*game, windowTimeout, error)) {
        return false;
    }
    damage = XDamageCreate(game->display, game->window, XDamageReportRawRectangles);
    XSync(game->display, False);
    if (!waitForScreen(ScreenTitle)) {
        error = "the title screen did not show";
        return false;
    }
    shownScreen = ScreenTitle;
    return true;
}

void freezeGame() {
    if (game != nullptr) {
        driver::holdStill(*game);
    }
}

void thawGame() {
    if (game != nullptr) {
        driver::letGo(*game);
    }
}

bool watchGame(GameWatch& watched, std::string& error) {
    if (!watch(settleSeconds)) {
        error = "the game ended";
        return false;
    }
    countUpdates();
    const long updatesBefore = updates;
    const double cpuBefore = gameCpuSeconds();
    const double waitBefore = gameWaitSeconds();
    const auto start = Clock::now();
    if (!watch(watchSeconds)) {
        error = "the game ended";
        return false;
    }
    const double cpuAfter = gameCpuSeconds();
    const double waitAfter = gameWaitSeconds();
    const double elapsed = Seconds(Clock::now() - start).count();
    if (currentScreen() != shownScreen) {
        error = "the game left its screen";
        return false;
    }
    watched.cpuMsPerSecond = (cpuAfter - cpuBefore) * 1000.0 / elapsed;
    watched.updatesPerSecond = static_cast<double>(updates - updatesBefore) / elapsed;
    watched.waitMsPerSecond = (waitAfter - waitBefore) * 1000.0 / elapsed;
    return true;
}

namespace {

// A key tapped on the game's window, given the focus first, and the screen it leads to
// waited for; `failure` says what went wrong.
bool bringGameTo(GameScreen wanted, const char* key, const char* failure, std::string& error) {
    if (!driver::focusWindow(*game, error) ||
        !driver::tapKey(*game, key, std::chrono::milliseconds(100), error)) {
        error = std::string("cannot press ") + key + ": " + error;
        return false;
    }
    if (!waitForScreen(wanted)) {
        error = gameRunning() ? failure : "the game ended";
        return false;
    }
    shownScreen = wanted;
    return true;
}

} // namespace

bool bringGameToPlay(std::string& error) {
    return bringGameTo(ScreenPlay, "space", "Space did not start play", error);
}

bool bringGameToPause(std::string& error) {
    return bringGameTo(ScreenPause, "Escape", "Escape did not pause", error);
}

namespace {

// The close request, and the game's end with exit code 0 waited for.
bool closeAndTime(double& closeMs, std::string& error) {
    driver::requestClose(*game);
    const auto asked = Clock::now();
    if (!driver::waitForExit(*game, closeTimeout, error)) {
        error = "no answer to the close request within 5 s";
        return false;
    }
    closeMs = Seconds(Clock::now() - asked).count() * 1000;
    if (!WIFEXITED(game->status) || WEXITSTATUS(game->status) != 0) {
        error = "the game " + driver::describeStatus(game->status);
        return false;
    }
    return true;
}

} // namespace

bool timeClose(double& closeMs, std::string& error) {
    return bringGameTo(ScreenPlay, "Escape", "Escape did not resume play", error) &&
           closeAndTime(closeMs, error);
}

bool timeCloseDuringLoad(const std::string& gamePath, const BenchLevel& level, double& closeMs,
                         std::string& error) {
    game = std::make_unique<driver::Game>();
    if (!driver::makeScratch(*game, "bench-game", error) ||
        !driver::launch(*game, {gamePath, {}, {}, level.folder}, error)) {
        error = "cannot start " + gamePath + ": " + error;
        return false;
    }
    return driver::findWindow(*game, windowTimeout, error) && closeAndTime(closeMs, error);
}

bool timeCloseDuringReload(const std::string& gamePath, const BenchLevel& level, double& closeMs,
                           std::string& error) {
    if (!startRealGame(gamePath, level, error)) {
        return false;
    }
    const fs::path blueprint = fs::path(level.folder) / blueprintPath;
    std::error_code ignored;
    fs::last_write_time(blueprint, fs::file_time_type::clock::now(), ignored);
    std::this_thread::sleep_for(std::chrono::milliseconds(reloadCloseDelayMs));
    return closeAndTime(closeMs, error);
}

namespace {

// A run as long as a run may be: Space, then a pointer item every tick to the last tick a
// run may name. The bot stands at its start throughout, so the trace plays every tick. Its
// size is the run file's most, near enough (64 MB); the file is made here, never kept.
bool writeLongestRun(const fs::path& path, double& megabytes, int& ticks) {
    std::ofstream file(path, std::ios::binary);
    file << "0 Space\n";
    for (int tick = 1; tick <= maxRunTick; ++tick) {
        file << tick << " pointer=1199,659\n";
    }
    file.close();
    std::error_code error;
    megabytes = static_cast<double>(fs::file_size(path, error)) / 1e6;
    ticks = maxRunTick + 1;
    return file.good() && !error;
}

} // namespace

bool timeGhostTrace(const std::string& gamePath, const BenchLevel& level, GhostTrace& trace,
                    std::string& error) {
    const fs::path runPath = fs::path(level.folder) / "ghost run.txt";
    if (!writeLongestRun(runPath, trace.runMb, trace.runTicks)) {
        error = "cannot write the ghost's run";
        return false;
    }
    game = std::make_unique<driver::Game>();
    updates = 0;
    damage = 0;
    const auto started = Clock::now();
    if (!driver::makeScratch(*game, "bench-game", error) ||
        !driver::launch(*game, {gamePath, {"--ghost", runPath.string()}, {}, level.folder},
                        error)) {
        error = "cannot start " + gamePath + ": " + error;
        return false;
    }
    int damageErrorBase = 0;
    if (game->display == nullptr ||
        !XDamageQueryExtension(game->display, &damageEventBase, &damageErrorBase)) {
        error = "the X server lacks the DAMAGE extension";
        return false;
    }
    if (!driver::findWindow(*game, windowTimeout, error)) {
        return false;
    }
    const auto shown = Clock::now();
    trace.windowMs = Seconds(shown - started).count() * 1000;
    damage = XDamageCreate(game->display, game->window, XDamageReportRawRectangles);
    XSync(game->display, False);
    if (!waitForScreen(ScreenTitle)) {
        error = gameRunning() ? "the title screen did not show" : "the game ended";
        return false;
    }
    const auto title = Clock::now();
    trace.titleMs = Seconds(title - started).count() * 1000;
    const double tracing = Seconds(title - shown).count();
    trace.updatesPerSecond = tracing > 0 ? static_cast<double>(updates) / tracing : -1;
    stopRealGame();
    std::error_code ignored;
    fs::remove(runPath, ignored);
    return true;
}

bool timeNamedStart(const std::string& gamePath, const BenchLevel& level, NamedStart& start,
                    std::string& error) {
    game = std::make_unique<driver::Game>();
    updates = 0;
    damage = 0;
    const auto started = Clock::now();
    if (!driver::makeScratch(*game, "bench-game", error) ||
        !driver::launch(*game, {gamePath, {blueprintPath}, {}, level.folder}, error)) {
        error = "cannot start " + gamePath + ": " + error;
        return false;
    }
    if (!driver::findWindow(*game, windowTimeout, error)) {
        return false;
    }
    start.windowMs = Seconds(Clock::now() - started).count() * 1000;
    if (!waitForScreen(ScreenTitle)) {
        error = gameRunning() ? "the title screen did not show" : "the game ended";
        return false;
    }
    start.titleMs = Seconds(Clock::now() - started).count() * 1000;
    stopRealGame();
    return true;
}

void stopRealGame() {
    if (game != nullptr && game->display != nullptr && damage != 0) {
        XDamageDestroy(game->display, damage);
    }
    damage = 0;
    // Lets go of a held game, ends it and removes its scratch folder.
    game.reset();
}
