// Runs the real game binary as a child process in a scratch copy of its data folders and
// drives it the way a player's desktop does: through the X server, with real key presses
// and the window system's close request. Every wait is bounded and polls.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <sys/types.h>

using Millis = std::chrono::milliseconds;
// An X window id; Xlib itself stays out of this header, its macros clash with GoogleTest's.
using WindowId = unsigned long;
struct _XDisplay;

struct Pixel {
    int r = 0, g = 0, b = 0;
};
std::string describe(Pixel p);
bool isBlack(Pixel p);

struct WindowSize {
    int width = 0, height = 0;
};

class GameProcess {
  public:
    GameProcess();
    // Stops the game if it still runs and removes its scratch folder.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Copies assets/ and "level editor/" into a fresh folder and starts the game there,
    // with its standard output on a pipe.
    ::testing::AssertionResult start();
    // Waits until a viewable top-level window titled "Kelvane" of this process exists.
    ::testing::AssertionResult findWindow(Millis timeout = Millis(10000));
    // Waits until the window shows its first frame (anything but the blank window).
    ::testing::AssertionResult waitForFirstFrame(Millis timeout = Millis(10000));

    WindowSize windowSize();
    Pixel pixel(int x, int y);
    // Polls one pixel until it satisfies `wanted`; the failure names the last value seen.
    ::testing::AssertionResult waitForPixel(int x, int y, const std::function<bool(Pixel)>& wanted,
                                            const std::string& what,
                                            Millis timeout = Millis(10000));

    // Gives the window the keyboard focus (there is no window manager to do it).
    ::testing::AssertionResult focus();
    // Real key events through XTEST, so the game's keyboard-state queries see them too.
    // Keys use xdotool's names ("space", "Escape", "a", "Left").
    ::testing::AssertionResult keyDown(const std::string& key);
    ::testing::AssertionResult keyUp(const std::string& key);

    // What a title bar's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void requestClose();
    // Waits for the process to end; the failure says whether it is still running or how
    // it died.
    ::testing::AssertionResult waitForExit(int& exitCode, Millis timeout = Millis(5000));
    bool running();

    // Everything the game has written to standard output so far.
    const std::string& output();

    pid_t pid() const { return child; }
    WindowId window() const { return gameWindow; }
    const std::string& folder() const { return scratch; }

  private:
    _XDisplay* display = nullptr;
    WindowId gameWindow = 0;
    pid_t child = -1;
    int outputPipe = -1;
    std::string scratch;
    std::string captured;
    // Top-level windows that existed before the game started: never the game's.
    std::set<WindowId> earlierWindows;
};
