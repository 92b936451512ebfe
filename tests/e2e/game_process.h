// Runs the real game binary as a child process in a scratch copy of its data folders and
// drives it the way a player's desktop does: through the X server, with real key presses,
// pointer moves and clicks, another window taking the focus, and the window system's close
// request. Every wait is bounded and polls; a failed wait keeps a screenshot.
#pragma once

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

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

struct WindowPlace {
    int x = 0, y = 0;
};

// Every wait's timeout is multiplied by this: the sanitizer build's game, on the software
// renderer, presents a frame only every few seconds.
extern const int timeScale;

// Changes the scratch folder before the game starts (damages a file, puts a FIFO in
// place of the blueprint...); returns false with the reason when it cannot.
using Arrangement = std::function<bool(const std::string& folder, std::string& why)>;

// Judges one screenshot; on a miss it says in `seen` what it found instead.
using ScreenTest = std::function<bool(const sf::Image& shot, std::string& seen)>;

// Runs a helper program to completion, killing it if it hangs. With a `log` path its
// standard output and error go to that file, and a failure quotes the file.
::testing::AssertionResult runTool(const std::vector<std::string>& args,
                                   Millis timeout = Millis(5000), const std::string& log = "");

class GameProcess {
  public:
    GameProcess();
    // Lets go of keys and buttons still down, stops the game if it still runs and removes
    // its scratch folder.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Copies assets/ and "level editor/" into a fresh folder under the temporary directory
    // (TMPDIR) and starts the game there, with its standard output on a pipe. Non-empty
    // `levelRows` replace the blueprint in the copy: one string per tile row from the top,
    // '#' wall, 'G' goal, 'B' block, 'R' spike-ball track, 'S' start, anything else empty;
    // missing rows are empty.
    // `arrange`, if given, then changes the copy, and `arguments` go to the game's command
    // line. Standard error is kept in a file (see errors()).
    ::testing::AssertionResult start(const std::vector<std::string>& levelRows = {},
                                     const Arrangement& arrange = nullptr,
                                     const std::vector<std::string>& arguments = {});
    // Starts another game program, such as an installed one, in a fresh, empty scratch
    // folder: with no data in its current folder it looks where an installed game looks.
    // `environment` entries ("NAME=value") replace or join the test program's own.
    ::testing::AssertionResult startProgram(const std::string& binary,
                                            const std::vector<std::string>& environment,
                                            const std::vector<std::string>& arguments = {});
    // Waits until a viewable top-level window titled "Kelvane" of this process exists.
    ::testing::AssertionResult findWindow(Millis timeout = Millis(10000));
    // Waits until the window shows its first frame (anything but the blank window).
    ::testing::AssertionResult waitForFirstFrame(Millis timeout = Millis(10000));

    WindowSize windowSize();
    // Where the window's drawing area lies on the screen.
    WindowPlace windowPlace();
    Pixel pixel(int x, int y);

    // The whole window as the X server shows it; an empty image if it cannot be read.
    sf::Image capture();
    // Polls screenshots until `test` accepts one. The failure says what the last one showed
    // and where it was saved.
    ::testing::AssertionResult waitForScreen(const std::string& what, const ScreenTest& test,
                                             Millis timeout = Millis(5000));
    // Checks screenshots for `duration`: every one must satisfy `test`.
    ::testing::AssertionResult keepsShowing(const std::string& what, const ScreenTest& test,
                                            Millis duration);
    // Saves a screenshot where a failed run keeps them and returns its path (or why not).
    std::string keepScreenshot(const sf::Image& shot, const std::string& tag);
    // Whether this test has saved a screenshot already.
    bool screenshotKept() const { return keptScreenshots > 0; }

    // Gives the window the keyboard focus (there is no window manager to do it).
    ::testing::AssertionResult focus();
    // Maps a small window of our own beside the game's and gives it the focus, as a
    // player does who clicks into another program.
    ::testing::AssertionResult focusElsewhere();

    // Real key events through XTEST, so the game's keyboard-state queries see them too.
    // Keys use xdotool's names ("space", "Escape", "a", "Left").
    ::testing::AssertionResult keyDown(const std::string& key);
    ::testing::AssertionResult keyUp(const std::string& key);
    // The game asks for a key's state when its event arrives, so a key stays down until
    // the screen shows that the game has acted on it.
    ::testing::AssertionResult pressUntil(const std::string& key, const std::string& what,
                                          const ScreenTest& test, Millis timeout = Millis(5000));
    // Down, held for `hold`, up: for presses whose effect cannot be seen.
    ::testing::AssertionResult tapKey(const std::string& key, Millis hold = Millis(100));
    // One xdotool run with a chain of commands ("keyup", "Escape", "sleep", "0.07", ...):
    // no process start between them, where their timing matters.
    ::testing::AssertionResult xdotool(const std::vector<std::string>& commands);

    // Moves the real pointer to window position (x, y) and checks that it got there.
    ::testing::AssertionResult movePointer(int x, int y);
    // Mouse buttons by X number: 1 left, 3 right.
    ::testing::AssertionResult buttonDown(int button);
    ::testing::AssertionResult buttonUp(int button);

    // What a title bar's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void requestClose();
    // Waits for the process to end; the failure says whether it is still running or how
    // it died.
    ::testing::AssertionResult waitForExit(int& exitCode, Millis timeout = Millis(5000));
    bool running();

    // Everything the game has written to standard error so far.
    std::string errors() const;
    // Everything the game has written to standard output so far.
    const std::string& output();
    // Polls standard output until it holds at least `lines` complete lines.
    ::testing::AssertionResult waitForOutputLines(std::size_t lines, Millis timeout = Millis(3000));

    // Time since waitForFirstFrame saw the first frame. The game's clock started before
    // that frame was drawn, so it has run at least this long.
    Millis sinceFirstFrame() const;

    pid_t pid() const { return child; }
    WindowId window() const { return gameWindow; }
    const std::string& folder() const { return scratch; }

  private:
    ::testing::AssertionResult makeScratch();
    ::testing::AssertionResult spawn(const std::string& binary,
                                     const std::vector<std::string>& environment,
                                     const std::vector<std::string>& arguments);
    ::testing::AssertionResult writeBlueprint(const std::vector<std::string>& rows);
    // A failure message's tail: the screenshot's path, or how the game ended.
    std::string failureEvidence(const sf::Image& shot, const std::string& tag);

    _XDisplay* display = nullptr;
    WindowId gameWindow = 0;
    WindowId otherWindow = 0;
    pid_t child = -1;
    int outputPipe = -1;
    int keptScreenshots = 0;
    std::chrono::steady_clock::time_point firstFrameSeen;
    std::string scratch;
    std::string errorFile;
    std::string captured;
    // Keys and buttons still down, let go at the end so that no later test inherits them.
    std::set<std::string> heldKeys;
    std::set<int> heldButtons;
    // Top-level windows that existed before the game started: never the game's.
    std::set<WindowId> earlierWindows;
};
