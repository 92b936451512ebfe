// The soak: plays the real game binary for minutes on an X server with seeded random keys and
// clicks on every screen, then says whether it crashed, how its resident memory went, and
// whether it still answers the window system's close request. `make soak` runs it under Xvfb.
#include "resources/image_file.h"
#include "support/x_window.h"
#include "world/legend.h"
#include "world/level.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

const char* const usage =
    "usage: soak --game BINARY [--seed N] [--minutes M] [--shipped-level]\n"
    "Run from the repository root on an X display (make soak runs it under Xvfb).\n"
    "The game plays a copy of assets/ and \"level editor/\" in a scratch folder; unless\n"
    "--shipped-level, that copy's blueprint gets a goal column three tiles right of the start,\n"
    "so random play also reaches the win screen.\n";

// The keys a player uses, as xdotool names them.
const char* const keys[] = {"a", "d", "w", "s", "space", "Escape", "Left", "Right", "Up", "Down"};

struct Spot {
    int x, y;
    const char* what;
};
// Window points worth clicking: the two buttons back to the title, and places on each screen
// where nothing is (the title's panel, the play field).
const Spot spots[] = {
    {200, 80, "pause: Back to Menu"},
    {600, 440, "win: return line"},
    {600, 330, "title panel"},
    {900, 600, "play field"},
};

volatile std::sig_atomic_t stopRequested = 0;

// The scratch folder, removed at the end and also when the X server goes away under us.
std::string scratchFolder;

// A request about a window that has just gone (the game crashed between two looks) is no
// reason to stop: the next look at the process reports the crash.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

int onXServerLost(Display*) {
    std::error_code ignored;
    fs::remove_all(scratchFolder, ignored);
    std::cout << "soak: FAILED: the X server went away" << std::endl;
    std::_Exit(1);
}

void onStopSignal(int) {
    stopRequested = 1;
}

struct Options {
    std::string game;
    unsigned seed = 1;
    double minutes = 30;
    bool shippedLevel = false;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--game" && hasValue) {
            options.game = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--minutes" && hasValue) {
            options.minutes = std::strtod(argv[++i], nullptr);
        } else if (arg == "--shipped-level") {
            options.shippedLevel = true;
        } else {
            return false;
        }
    }
    return !options.game.empty() && options.minutes > 0;
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) {
        return "exited with code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }
    return "ended with status " + std::to_string(status);
}

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1.
long statusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

// Paints a column of goal squares three tiles right of the start, over every empty square.
bool addGoalNearStart(const std::string& path) {
    sf::Image blueprint;
    if (!loadPicture(path, blueprint)) {
        return false;
    }
    const sf::Vector2u size = blueprint.getSize();
    for (unsigned x = 0; x < size.x; ++x) {
        for (unsigned y = 0; y < size.y && y < unsigned(levelRows); ++y) {
            if (blueprint.getPixel(x, y) != startColor) {
                continue;
            }
            const unsigned column = x + 3;
            if (column >= size.x) {
                return false;
            }
            for (unsigned row = 0; row < size.y && row < unsigned(levelRows); ++row) {
                if (blueprint.getPixel(column, row) == emptyColor) {
                    blueprint.setPixel(column, row, goalColor);
                }
            }
            return blueprint.saveToFile(path);
        }
    }
    return false;
}

// Runs a helper program (xdotool) and waits for it alone, so the game's status is never
// collected by mistake.
bool runTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The game's top-level window: titled "Kelvane" and viewable (no window manager runs under
// Xvfb, so the title, not _NET_WM_PID, finds it).
Window findGameWindow(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, "Kelvane") == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

// Whether any of a few points of the window shows something other than the blank window.
bool showsAFrame(Display* display, Window window) {
    for (int y = 110; y < 660; y += 220) {
        for (int x = 100; x < 1200; x += 250) {
            XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
            if (image == nullptr) {
                continue;
            }
            const unsigned long value = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if (value != 0) {
                return true;
            }
        }
    }
    return false;
}

// Waits up to `limit` for the game to end; true with its status if it did.
bool waitForExit(pid_t game, Millis limit, int& status) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (waitpid(game, &status, WNOHANG) == game) {
            return true;
        }
        std::this_thread::sleep_for(Millis(20));
    }
    return false;
}

pid_t startGame(const std::string& binary, const fs::path& folder) {
    const std::string log = (folder / "game.log").string();
    const pid_t soak = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The game never outlives the soak, even one that is killed.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != soak ||
            chdir(folder.c_str()) != 0 || out < 0 || dup2(out, STDOUT_FILENO) < 0 ||
            dup2(out, STDERR_FILENO) < 0) {
            _exit(126);
        }
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

std::string lastLines(const fs::path& file, int count) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    std::string text;
    for (std::size_t i = lines.size() > std::size_t(count) ? lines.size() - count : 0;
         i < lines.size(); ++i) {
        text += "    " + lines[i] + "\n";
    }
    return text;
}

bool blackAt(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long value = XGetPixel(image, 0, 0);
    const bool black = (value & image->red_mask) == 0 && (value & image->green_mask) == 0 &&
                       (value & image->blue_mask) == 0;
    XDestroyImage(image);
    return black;
}

bool allBlack(Display* display, Window window, std::initializer_list<std::pair<int, int>> points) {
    for (const auto& point : points) {
        if (!blackAt(display, window, point.first, point.second)) {
            return false;
        }
    }
    return true;
}

enum Screen { TitleScreen, PlayScreen, PauseScreen, WinScreen, screenCount };
const char* const screenNames[screenCount] = {"title", "play", "pause", "win"};

// Which screen shows, told by the black frames the screens draw (3 pixels wide, ui/draw.cpp):
// the title's and pause's panel, the pause's button, the win panel and its return line.
Screen screenShown(Display* display, Window window) {
    if (allBlack(display, window, {{151, 150}, {151, 350}, {151, 500}, {1051, 300}})) {
        return allBlack(display, window, {{161, 80}, {161, 90}, {311, 80}}) ? PauseScreen
                                                                            : TitleScreen;
    }
    if (allBlack(display, window, {{251, 260}, {251, 420}, {951, 300}, {407, 440}, {793, 440}})) {
        return WinScreen;
    }
    return PlayScreen;
}

struct Tally {
    long keyTaps = 0;
    long clicks = 0;
    long rests = 0;
    long clicksOn[screenCount] = {};
    // Clicks on the button of the screen that has it: Back to Menu on pause, the return line
    // on the win screen.
    long buttonClicks = 0;
};

// One random step: a key held for a moment, a click, or a rest.
void playOneStep(std::mt19937& random, Display* display, Window window, Tally& tally) {
    const unsigned roll = random() % 100;
    if (roll < 70) {
        const char* key = keys[random() % std::size(keys)];
        const std::string hold = std::to_string(0.03 + (random() % 700) / 1000.0);
        runTool({"xdotool", "keydown", key, "sleep", hold, "keyup", key});
        ++tally.keyTaps;
    } else if (roll < 92) {
        const std::size_t which = random() % std::size(spots);
        const Spot& spot = spots[which];
        const Screen screen = screenShown(display, window);
        ++tally.clicksOn[screen];
        if ((screen == PauseScreen && which == 0) || (screen == WinScreen && which == 1)) {
            ++tally.buttonClicks;
        }
        runTool({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(spot.x),
                 std::to_string(spot.y), "mousedown", "1", "sleep", "0.08", "mouseup", "1"});
        ++tally.clicks;
    } else {
        std::this_thread::sleep_for(Millis(100 + random() % 900));
        ++tally.rests;
    }
}

// Plays until the time is up, the game ends or the soak is stopped. Returns whether the
// game was still running at the end; status holds how it ended otherwise.
bool soak(const Options& options, pid_t game, Display* display, Window window, int& status,
          Tally& tally) {
    std::mt19937 random(options.seed);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double, std::ratio<60>>(options.minutes));
    int minutesReported = 0;
    while (Clock::now() < end && stopRequested == 0) {
        if (waitpid(game, &status, WNOHANG) == game) {
            return false;
        }
        const int minute =
            int(std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - start).count());
        if (minute > minutesReported) {
            minutesReported = minute;
            std::cout << "soak: minute " << minute << ": VmRSS " << statusKb(game, "VmRSS")
                      << " kB, " << tally.keyTaps << " key taps, " << tally.clicks << " clicks"
                      << std::endl;
            // Nothing else should take the focus on this display, but a lost focus pauses
            // the game and the keys would only toggle the pause.
            runTool({"xdotool", "windowfocus", "--sync", std::to_string(window)});
        }
        playOneStep(random, display, window, tally);
    }
    return waitpid(game, &status, WNOHANG) != game;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << usage;
        return 2;
    }
    const std::string game = fs::absolute(options.game).string();
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "soak: no X display (make soak runs it under Xvfb)\n";
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/kelvane-soak.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "soak: cannot make a scratch folder: " << std::strerror(errno) << "\n";
        return 2;
    }
    const fs::path folder = pattern;
    scratchFolder = pattern;
    XSetErrorHandler(ignoreXError);
    XSetIOErrorHandler(onXServerLost);
    std::error_code error;
    fs::copy("assets", folder / "assets", fs::copy_options::recursive, error);
    if (!error) {
        fs::copy("level editor", folder / "level editor", fs::copy_options::recursive, error);
    }
    bool ready = !error;
    if (!ready) {
        std::cerr << "soak: cannot copy the game's data (run from the repository root): "
                  << error.message() << "\n";
    } else if (!options.shippedLevel && !addGoalNearStart((folder / blueprintPath).string())) {
        std::cerr << "soak: cannot add the goal column to the blueprint's copy\n";
        ready = false;
    }

    bool healthy = false;
    if (ready) {
        std::cout << "soak: seed " << options.seed << ", " << options.minutes << " min, "
                  << (options.shippedLevel ? "the shipped level" : "a goal near the start")
                  << ", scratch folder " << folder.string() << std::endl;
        const pid_t child = startGame(game, folder);
        Window window = 0;
        int status = 0;
        bool running = child > 0;
        const auto startLimit = Clock::now() + Millis(30000);
        while (running && Clock::now() < startLimit &&
               (window == 0 || !showsAFrame(display, window))) {
            if (waitpid(child, &status, WNOHANG) == child) {
                running = false;
                break;
            }
            window = window != 0 ? window : findGameWindow(display);
            std::this_thread::sleep_for(Millis(100));
        }
        if (!running) {
            std::cout << "soak: CRASH: the game " << describeStatus(status)
                      << " before its first frame; its output ended:\n"
                      << lastLines(folder / "game.log", 20);
        } else if (window == 0 || !showsAFrame(display, window)) {
            std::cout << "soak: the game showed no frame within 30 s\n";
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        } else {
            runTool({"xdotool", "windowfocus", "--sync", std::to_string(window)});
            std::this_thread::sleep_for(Millis(2000));
            const long rssStart = statusKb(child, "VmRSS");
            Tally tally;
            running = soak(options, child, display, window, status, tally);
            std::cout << "soak: " << tally.keyTaps << " key taps, " << tally.clicks << " clicks, "
                      << tally.rests << " rests" << (stopRequested != 0 ? " (stopped early)" : "")
                      << "\n";
            std::cout << "soak: clicks by screen:";
            for (int screen = 0; screen < screenCount; ++screen) {
                std::cout << " " << screenNames[screen] << " " << tally.clicksOn[screen];
            }
            std::cout << "; on a return button (pause, win) " << tally.buttonClicks << "\n";
            if (!running) {
                std::cout << "soak: CRASH: the game " << describeStatus(status)
                          << " during play; its output ended:\n"
                          << lastLines(folder / "game.log", 20);
            } else {
                const long rssEnd = statusKb(child, "VmRSS");
                const long rssPeak = statusKb(child, "VmHWM");
                std::cout << "soak: VmRSS at the start " << rssStart << " kB, at the end " << rssEnd
                          << " kB (" << (rssEnd - rssStart >= 0 ? "+" : "") << rssEnd - rssStart
                          << " kB), peak " << rssPeak << " kB\n";
                sendCloseRequest(display, window);
                if (waitForExit(child, Millis(2000), status)) {
                    healthy = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                    std::cout << "soak: closed on request: the game " << describeStatus(status)
                              << "\n";
                } else {
                    std::cout << "soak: NO ANSWER: still running 2 s after the close request; "
                                 "killed\n";
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                }
            }
        }
    }
    XCloseDisplay(display);
    fs::remove_all(folder, error);
    std::cout << "soak: " << (healthy ? "passed" : "FAILED") << std::endl;
    return healthy ? 0 : 1;
}
