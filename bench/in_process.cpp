// Ticks run through the scripted clock and the real scheduler exactly as the main loop
// runs them, followed by the display the main loop would do. The pacing sleeps, so the
// driver's threads see the same rhythm as in the game.
#include "in_process.h"

#include "settings.h"

#include "app/input/script.h"
#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "app/platform/window.h"
#include "common/state.h"
#include "resources/textures.h"
#include "world/play_state.h"

#include <SFML/Window/Context.hpp>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::chrono::microseconds tickPeriod(tickSlotMs * 1000);
const std::chrono::microseconds floorPeriod(1000000 / 30);
// Start-up work of a screen (glyphs, shader variants) is done in this much time.
const double warmUpSeconds = 0.3;

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// This thread's own CPU: the OpenGL driver's rasterizer threads are left out.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `step` on a fixed rhythm for about `seconds` and returns the CPU milliseconds per step
// by `cpuSeconds` (the process's unless given). A late step is followed at once, as the game's
// scheduler does.
double pacedRun(void (*step)(), std::chrono::microseconds period, double seconds,
                double (*cpuSeconds)() = processCpuSeconds) {
    const auto start = Clock::now();
    const auto length = std::chrono::duration<double>(seconds);
    auto next = start;
    const double cpuBefore = cpuSeconds();
    int steps = 0;
    // A step slower than the whole run is timed once: its CPU clock is then exact enough.
    while (steps == 0 || Clock::now() - start < length) {
        step();
        ++steps;
        next += period;
        const auto now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;
        }
    }
    return (cpuSeconds() - cpuBefore) * 1000.0 / steps;
}

void tickAndDisplay() {
    tick();
    window->display();
}

void floorFrame() {
    drawSprite("background", 0, 0);
    window->display();
}

} // namespace

bool openBenchWindow(const std::string& sourceRoot) {
    if (!openWindow()) {
        return false;
    }
    // A window's tick is timed with its picture, as the game draws one after its ticks.
    headlessDrawing = true;
    // Pictures and glyphs live in the context every window shares: loaded once, they
    // outlast the windows.
    static bool loaded = false;
    if (loaded) {
        return true;
    }
    loaded = true;
    std::error_code error;
    fs::current_path(sourceRoot, error);
    startFresh(ScriptedStart);
    return true;
}

std::string rendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    const unsigned glRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(sf::Context::getFunction("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(glRenderer) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "unknown renderer";
}

void closeBenchWindow() {
    window.reset();
}

bool enterLevel(const BenchLevel& level, std::string& error) {
    std::error_code folderError;
    fs::current_path(level.folder, folderError);
    if (folderError) {
        error = "cannot enter " + level.folder + ": " + folderError.message();
        return false;
    }
    // The level's folder holds its blueprint and a link to the pictures.
    startFresh(ScriptedStart);
    return true;
}

bool startPlay(std::string& error) {
    pressKey(sf::Keyboard::Space);
    releaseKey(sf::Keyboard::Space);
    if (onTitleScreen || paused) {
        error = "Space did not start play";
        return false;
    }
    return true;
}

bool pausePlay(std::string& error) {
    pressKey(sf::Keyboard::Escape);
    releaseKey(sf::Keyboard::Escape);
    if (!paused) {
        error = "Escape did not pause";
        return false;
    }
    return true;
}

void warmUpScreen() {
    pacedRun(tickAndDisplay, tickPeriod, warmUpSeconds);
}

double timeScreen() {
    return pacedRun(tickAndDisplay, tickPeriod, runSeconds);
}

bool timeScreenAndFloor(double& tickMs, double& floorMs, std::string& error) {
    pacedRun(floorFrame, floorPeriod, warmUpSeconds);
    warmUpScreen();
    std::vector<double> floorSamples, tickSamples;
    for (int i = 0; i < repeats; ++i) {
        floorSamples.push_back(pacedRun(floorFrame, floorPeriod, runSeconds));
        tickSamples.push_back(timeScreen());
    }
    floorMs = median(floorSamples.data(), repeats);
    tickMs = median(tickSamples.data(), repeats);
    // The bot stands at its start all along; a damage or a win would be another tick.
    if (damageCountdown != 0 || levelWon) {
        error = "play was not plain standing play";
        return false;
    }
    return true;
}

double timeRunningMainThread() {
    pressKey(sf::Keyboard::D);
    pacedRun(tickAndDisplay, tickPeriod, warmUpSeconds, threadCpuSeconds);
    std::vector<double> samples;
    for (int i = 0; i < repeats; ++i) {
        samples.push_back(pacedRun(tickAndDisplay, tickPeriod, runSeconds, threadCpuSeconds));
    }
    releaseKey(sf::Keyboard::D);
    return median(samples.data(), repeats);
}
