// The game's code runs untouched: the bench learns its screen from the pixels of its
// window, its pace from the X DAMAGE extension (each present of the software renderer is
// one image put into the window) and its CPU from /proc/<pid>/stat, which sums every
// thread, living or ended. Keys go through xdotool (XTEST), the path a player's keyboard
// takes; SIGSTOP and SIGCONT hold it while the bench times ticks of its own.
#include "real_game.h"

#include "settings.h"

#include "common/state.h"
#include "support/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

namespace {

enum GameScreen { ScreenUnknown, ScreenTitle, ScreenPlay, ScreenPause };

// A slow level makes the game run eight ticks back to back before it reads its events
// again, so the way to a screen may take this long.
const double screenTimeoutSeconds = 90;
const double windowTimeoutSeconds = 20;
// One watch of the game lasts this long.
const double watchSeconds = 1.0;
const auto pollGap = std::chrono::milliseconds(20);

Display* display = nullptr;
int damageEventBase = 0;
Window gameWindow = 0;
Damage damage = 0;
pid_t game = -1;
long updates = 0;
unsigned long benchWindow = 0;
// The screen the game was last brought to; a watch that finds another one is void.
GameScreen shownScreen = ScreenUnknown;

int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// Whether the game still runs; one that ended is reaped and forgotten, so that no later
// signal can reach another process under its old id.
bool gameRunning() {
    int status = 0;
    if (game > 0 && waitpid(game, &status, WNOHANG) == game) {
        game = -1;
    }
    return game > 0;
}

pid_t startGame(const std::string& gamePath, const std::string& folder) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // The game must not outlive the bench, however the bench ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(127);
    }
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
    }
    if (chdir(folder.c_str()) != 0) {
        _exit(127);
    }
    execl(gamePath.c_str(), gamePath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

void stopGame() {
    if (game <= 0) {
        return;
    }
    kill(game, SIGTERM);
    const auto asked = Clock::now();
    int status = 0;
    while (waitpid(game, &status, WNOHANG) == 0) {
        if (Clock::now() - asked > std::chrono::seconds(2)) {
            kill(game, SIGKILL);
            waitpid(game, &status, 0);
            break;
        }
        std::this_thread::sleep_for(pollGap);
    }
    game = -1;
}

// CPU seconds the whole process has used: utime and stime of /proc/<pid>/stat, which
// include every thread, ended ones too.
double gameCpuSeconds() {
    std::ifstream file("/proc/" + std::to_string(game) + "/stat");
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
    const fs::path tasks = "/proc/" + std::to_string(game) + "/task";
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

// The game's window: titled "Kelvane", viewable, and not the bench's own. Nothing else runs
// on the bench's X server, and the library sets no _NET_WM_PID without a window manager,
// so a process id found there is only a bonus check.
Window findGameWindow() {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) == 0 || name == nullptr) {
                continue;
            }
            const bool titled = std::string(name) == "Kelvane";
            XFree(name);
            const long owner = windowPid(display, children[i]);
            XWindowAttributes attributes;
            if (titled && children[i] != benchWindow && (owner < 0 || owner == game) &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Counts the window's updates: the raw report of each drawing request into it ends with
// an event whose `more` is false.
void countUpdates() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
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
    XImage* shot =
        XGetImage(display, gameWindow, 0, 0, windowWidth, windowHeight, AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return ScreenUnknown;
    }
    const unsigned long colour = shot->red_mask | shot->green_mask | shot->blue_mask;
    const auto blackRow = [&](int y, int left, int right) {
        for (int x = left; x <= right; ++x) {
            if ((XGetPixel(shot, x, y) & colour) != 0) {
                return false;
            }
        }
        return true;
    };
    const auto blackColumn = [&](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            if ((XGetPixel(shot, x, y) & colour) != 0) {
                return false;
            }
        }
        return true;
    };
    const bool panel = blackRow(60, 150, 1052) && blackColumn(151, 60, 561);
    const bool menuButton = blackRow(70, 160, 312) && blackColumn(161, 70, 97);
    XDestroyImage(shot);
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

bool waitForWindow() {
    const auto end = Clock::now() + Seconds(windowTimeoutSeconds);
    while (Clock::now() < end && gameRunning()) {
        gameWindow = findGameWindow();
        if (gameWindow != 0) {
            damage = XDamageCreate(display, gameWindow, XDamageReportRawRectangles);
            XSync(display, False);
            return true;
        }
        std::this_thread::sleep_for(pollGap);
    }
    return false;
}

// A key tapped on the game's window: the window gets the focus first (there is no window
// manager to give it), then xdotool presses and lets go through XTEST.
bool tapKey(const char* key) {
    XSetInputFocus(display, gameWindow, RevertToParent, CurrentTime);
    XSync(display, False);
    const pid_t tool = fork();
    if (tool == 0) {
        execlp("xdotool", "xdotool", "keydown", key, "sleep", "0.1", "keyup", key,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return tool > 0 && waitpid(tool, &status, 0) == tool && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

bool startRealGame(const std::string& gamePath, const BenchLevel& level, unsigned long ownWindow,
                   std::string& error) {
    XSetErrorHandler(ignoreXErrors);
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "cannot open the X display";
        return false;
    }
    int damageErrorBase = 0;
    if (!XDamageQueryExtension(display, &damageEventBase, &damageErrorBase)) {
        error = "the X server lacks the DAMAGE extension";
        return false;
    }
    updates = 0;
    gameWindow = 0;
    benchWindow = ownWindow;
    game = startGame(gamePath, level.folder);
    if (game <= 0) {
        error = "cannot start " + gamePath;
        return false;
    }
    if (!waitForWindow()) {
        error = gameRunning() ? "the game's window did not appear" : "the game ended at start";
        return false;
    }
    if (!waitForScreen(ScreenTitle)) {
        error = "the title screen did not show";
        return false;
    }
    shownScreen = ScreenTitle;
    return true;
}

void freezeGame() {
    if (game > 0) {
        kill(game, SIGSTOP);
        int status = 0;
        // The game may have ended instead; then it is reaped here.
        if (waitpid(game, &status, WUNTRACED) == game && !WIFSTOPPED(status)) {
            game = -1;
        }
    }
}

void thawGame() {
    if (game > 0) {
        kill(game, SIGCONT);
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

// A key tapped, and the screen it leads to waited for; `failure` says what went wrong.
bool bringGameTo(GameScreen wanted, const char* key, const char* failure, std::string& error) {
    if (!tapKey(key)) {
        error = std::string("xdotool could not press ") + key;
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

bool timeClose(double& closeMs, std::string& error) {
    if (!bringGameTo(ScreenPlay, "Escape", "Escape did not resume play", error)) {
        return false;
    }
    sendCloseRequest(display, gameWindow);
    const auto asked = Clock::now();
    int status = 0;
    while (waitpid(game, &status, WNOHANG) == 0) {
        if (Clock::now() - asked > std::chrono::seconds(5)) {
            error = "no answer to the close request within 5 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    closeMs = Seconds(Clock::now() - asked).count() * 1000;
    game = -1;
    return true;
}

void stopRealGame() {
    if (display != nullptr && damage != 0) {
        XDamageDestroy(display, damage);
    }
    damage = 0;
    // A frozen game must go on to hear the request to end.
    thawGame();
    stopGame();
    if (display != nullptr) {
        XCloseDisplay(display);
    }
    display = nullptr;
}
