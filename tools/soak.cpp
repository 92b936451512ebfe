// The soak: plays the real game binary for minutes on an X server with seeded random keys and
// clicks on every screen, then says whether it crashed, how its resident memory went, and
// whether it still answers the window system's close request. `make soak` runs it under Xvfb.
#include "driver/game_driver.h"
#include "resources/image_file.h"
#include "world/legend.h"
#include "world/level.h"

#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using driver::Millis;

const char* const usage =
    "usage: soak --game BINARY [--seed N] [--minutes M] [--shipped-level]\n"
    "Run from the repository root on an X display (make soak runs it under Xvfb).\n"
    "The game plays a copy of assets/ and \"level editor/\" in a scratch folder; unless\n"
    "--shipped-level, that copy's blueprint gets a goal column three tiles right of the start,\n"
    "so random play also reaches the win screen.\n";

// The keys a player uses, by their X names.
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

// The last `count` lines of a text, each indented.
std::string lastLines(const std::string& text, int count) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    std::string tail;
    for (std::size_t i = lines.size() > std::size_t(count) ? lines.size() - count : 0;
         i < lines.size(); ++i) {
        tail += "    " + lines[i] + "\n";
    }
    return tail;
}

// What the game said before it ended: its standard error, where a crash is reported.
std::string lastWords(const driver::Game& game) {
    return "; its standard error ended:\n" + lastLines(driver::readErrors(game), 20);
}

bool allBlack(const driver::Game& game, std::initializer_list<std::pair<int, int>> points) {
    for (const auto& point : points) {
        if (!driver::isBlack(driver::pixel(game, point.first, point.second))) {
            return false;
        }
    }
    return true;
}

enum Screen { TitleScreen, PlayScreen, PauseScreen, WinScreen, screenCount };
const char* const screenNames[screenCount] = {"title", "play", "pause", "win"};

// Which screen shows, told by the black frames the screens draw (3 pixels wide, ui/draw.cpp):
// the title's and pause's panel, the pause's button, the win panel and its return line.
Screen screenShown(const driver::Game& game) {
    if (allBlack(game, {{151, 150}, {151, 350}, {151, 500}, {1051, 300}})) {
        return allBlack(game, {{161, 80}, {161, 90}, {311, 80}}) ? PauseScreen : TitleScreen;
    }
    if (allBlack(game, {{251, 260}, {251, 420}, {951, 300}, {407, 440}, {793, 440}})) {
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

// One random step: a key held for a moment, a click, or a rest. A refused key or click is
// no finding of the soak's: the next look at the process tells whether the game is gone.
void playOneStep(std::mt19937& random, driver::Game& game, Tally& tally) {
    const unsigned roll = random() % 100;
    std::string ignored;
    if (roll < 70) {
        const char* key = keys[random() % std::size(keys)];
        driver::tapKey(game, key, Millis(30 + random() % 700), ignored);
        ++tally.keyTaps;
    } else if (roll < 92) {
        const std::size_t which = random() % std::size(spots);
        const Spot& spot = spots[which];
        const Screen screen = screenShown(game);
        ++tally.clicksOn[screen];
        if ((screen == PauseScreen && which == 0) || (screen == WinScreen && which == 1)) {
            ++tally.buttonClicks;
        }
        if (driver::movePointer(game, spot.x, spot.y, ignored) &&
            driver::buttonDown(game, 1, ignored)) {
            std::this_thread::sleep_for(Millis(80));
            driver::buttonUp(game, 1, ignored);
        }
        ++tally.clicks;
    } else {
        std::this_thread::sleep_for(Millis(100 + random() % 900));
        ++tally.rests;
    }
    // Every click prints a line; read, they never fill the pipe and hold the game up.
    driver::readOutput(game);
}

// Plays until the time is up, the game ends or the soak is stopped. Returns whether the
// game was still running at the end.
bool soak(const Options& options, driver::Game& game, Tally& tally) {
    std::mt19937 random(options.seed);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double, std::ratio<60>>(options.minutes));
    int minutesReported = 0;
    std::string ignored;
    while (Clock::now() < end && stopRequested == 0) {
        if (!driver::running(game)) {
            return false;
        }
        const int minute =
            int(std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - start).count());
        if (minute > minutesReported) {
            minutesReported = minute;
            std::cout << "soak: minute " << minute << ": VmRSS " << statusKb(game.pid, "VmRSS")
                      << " kB, " << tally.keyTaps << " key taps, " << tally.clicks << " clicks"
                      << std::endl;
            // Nothing else should take the focus on this display, but a lost focus pauses
            // the game and the keys would only toggle the pause.
            driver::focusWindow(game, ignored);
        }
        playOneStep(random, game, tally);
    }
    return driver::running(game);
}

// Starts the game on the scratch copy, waits for its first frame and plays it; says how
// it went and returns whether it closed cleanly on request.
bool playTheGame(const Options& options, driver::Game& game) {
    std::string why;
    if (!driver::launch(game, {fs::absolute(options.game).string(), {}, {}, ""}, why)) {
        std::cout << "soak: cannot start the game: " << why << "\n";
        return false;
    }
    const auto startLimit = Clock::now() + Millis(30000);
    const bool shown =
        driver::findWindow(game, Millis(30000), why) &&
        driver::waitForFirstFrame(
            game, std::chrono::duration_cast<Millis>(startLimit - Clock::now()), why);
    if (!shown) {
        if (game.ended) {
            std::cout << "soak: CRASH: the game " << driver::describeStatus(game.status)
                      << " before its first frame" << lastWords(game);
        } else {
            std::cout << "soak: the game showed no frame within 30 s: " << why << "\n";
        }
        return false;
    }
    driver::focusWindow(game, why);
    std::this_thread::sleep_for(Millis(2000));
    const long rssStart = statusKb(game.pid, "VmRSS");
    Tally tally;
    const bool running = soak(options, game, tally);
    std::cout << "soak: " << tally.keyTaps << " key taps, " << tally.clicks << " clicks, "
              << tally.rests << " rests" << (stopRequested != 0 ? " (stopped early)" : "") << "\n";
    std::cout << "soak: clicks by screen:";
    for (int screen = 0; screen < screenCount; ++screen) {
        std::cout << " " << screenNames[screen] << " " << tally.clicksOn[screen];
    }
    std::cout << "; on a return button (pause, win) " << tally.buttonClicks << "\n";
    if (!running) {
        std::cout << "soak: CRASH: the game " << driver::describeStatus(game.status)
                  << " during play" << lastWords(game);
        return false;
    }
    const long rssEnd = statusKb(game.pid, "VmRSS");
    const long rssPeak = statusKb(game.pid, "VmHWM");
    std::cout << "soak: VmRSS at the start " << rssStart << " kB, at the end " << rssEnd << " kB ("
              << (rssEnd - rssStart >= 0 ? "+" : "") << rssEnd - rssStart << " kB), peak "
              << rssPeak << " kB\n";
    driver::requestClose(game);
    if (!driver::waitForExit(game, Millis(2000), why)) {
        std::cout << "soak: NO ANSWER: still running 2 s after the close request; killed\n";
        return false;
    }
    std::cout << "soak: closed on request: the game " << driver::describeStatus(game.status)
              << "\n";
    return WIFEXITED(game.status) && WEXITSTATUS(game.status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << usage;
        return 2;
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        std::cerr << "soak: no X display (make soak runs it under Xvfb)\n";
        return 2;
    }
    XCloseDisplay(probe);
    // The X server going away under the soak ends it through onXServerLost.
    XSetIOErrorHandler(onXServerLost);

    bool healthy = false;
    {
        // Its end stops a game still running and removes the scratch folder.
        driver::Game game;
        std::string why;
        if (!driver::makeScratch(game, "soak", why)) {
            std::cerr << "soak: " << why << "\n";
            return 2;
        }
        scratchFolder = game.folder;
        if (!driver::copyGameData(".", game.folder, why)) {
            std::cerr << "soak: " << why << " (run it from the repository root)\n";
        } else if (!options.shippedLevel &&
                   !addGoalNearStart((fs::path(game.folder) / blueprintPath).string())) {
            std::cerr << "soak: cannot add the goal column to the blueprint's copy\n";
        } else {
            std::cout << "soak: seed " << options.seed << ", " << options.minutes << " min, "
                      << (options.shippedLevel ? "the shipped level" : "a goal near the start")
                      << ", scratch folder " << game.folder << std::endl;
            healthy = playTheGame(options, game);
        }
    }
    std::cout << "soak: " << (healthy ? "passed" : "FAILED") << std::endl;
    return healthy ? 0 : 1;
}
