// The end-to-end tests' hold on one real game: the shared driver's steps as GoogleTest
// assertions, with timeouts stretched for the sanitizer build, screenshots polled until a
// screen test accepts one, and a screenshot kept wherever such a wait fails.
#pragma once

#include "driver/game_driver.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

using Millis = std::chrono::milliseconds;
using driver::Pixel;
using driver::WindowId;
using driver::WindowPlace;
using driver::WindowSize;

// Every wait's timeout is multiplied by this: the sanitizer build's game, on the software
// renderer, presents a frame only every few seconds.
extern const int timeScale;

// Writes a level picture from rows of level characters, as GameProcess::start's blueprint
// (see there); false when it cannot be written.
bool writeLevelPicture(const std::string& path, const std::vector<std::string>& rows);

// Changes the scratch folder before the game starts (damages a file, puts a FIFO in
// place of the blueprint...); returns false with the reason when it cannot.
using Arrangement = std::function<bool(const std::string& folder, std::string& why)>;

// Judges one screenshot; on a miss it says in `seen` what it found instead.
using ScreenTest = std::function<bool(const sf::Image& shot, std::string& seen)>;

// Runs a helper program to completion in the current folder, killing it if it hangs; a
// failure quotes what it wrote.
::testing::AssertionResult runTool(const std::vector<std::string>& args,
                                   Millis timeout = Millis(5000));

class GameProcess {
  public:
    // Copies assets/ and "level editor/" into a fresh folder under the temporary directory
    // (TMPDIR) and starts the game there, with its standard output on a pipe. Non-empty
    // `levelRows` replace the blueprint in the copy: one string per tile row from the top,
    // '#' wall, 'G' goal, 'B' block, 'R' spike-ball track, 'S' start, anything else empty;
    // missing rows are empty.
    // `arrange`, if given, then changes the copy, and `arguments` go to the game's command
    // line, `environment` entries to its environment as startProgram's do. Standard error
    // is kept in a file (see errors()).
    ::testing::AssertionResult start(const std::vector<std::string>& levelRows = {},
                                     const Arrangement& arrange = nullptr,
                                     const std::vector<std::string>& arguments = {},
                                     const std::vector<std::string>& environment = {});
    // Starts another game program, such as an installed one, in a fresh, empty scratch
    // folder (or in `folder`): with no data in its current folder it looks where an
    // installed game looks. `environment` entries ("NAME=value") replace or join the test
    // program's own; a "NAME" alone leaves that one out.
    ::testing::AssertionResult startProgram(const std::string& binary,
                                            const std::vector<std::string>& environment,
                                            const std::vector<std::string>& arguments = {},
                                            const std::string& folder = "");
    ::testing::AssertionResult findWindow(Millis timeout = Millis(10000));
    ::testing::AssertionResult waitForFirstFrame(Millis timeout = Millis(10000));

    WindowSize windowSize() const { return driver::windowSize(game); }
    std::string title() const { return driver::windowTitle(game); }
    // Polls the window's title until it is `expected`; the failure names the last one seen.
    ::testing::AssertionResult waitForTitle(const std::string& expected,
                                            Millis timeout = Millis(5000));
    WindowPlace windowPlace() const { return driver::windowPlace(game); }
    Pixel pixel(int x, int y) const { return driver::pixel(game, x, y); }

    // The whole window as the X server shows it; an empty image if it cannot be read.
    sf::Image capture() const;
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

    ::testing::AssertionResult focus();
    ::testing::AssertionResult focusElsewhere();

    // Counts the window's updates from now on (driver::watchUpdates); updatesSeen says how many
    // the X server has reported since.
    ::testing::AssertionResult watchUpdates();
    int updatesSeen() { return driver::updatesSeen(game); }
    // Another window laid over the whole game window and taken away again.
    ::testing::AssertionResult coverAndUncover();

    // Keys by xdotool's names ("space", "Escape", "a", "Left"), sent through XTEST.
    ::testing::AssertionResult keyDown(const std::string& key);
    ::testing::AssertionResult keyUp(const std::string& key);
    // The game asks for a key's state when its event arrives, so a key stays down until
    // the screen shows that the game has acted on it.
    ::testing::AssertionResult pressUntil(const std::string& key, const std::string& what,
                                          const ScreenTest& test, Millis timeout = Millis(5000));
    // Down, held for `hold`, up: for presses whose effect cannot be seen.
    ::testing::AssertionResult tapKey(const std::string& key, Millis hold = Millis(100));

    ::testing::AssertionResult movePointer(int x, int y);
    // Mouse buttons by X number: 1 left, 3 right.
    ::testing::AssertionResult buttonDown(int button);
    ::testing::AssertionResult buttonUp(int button);

    void requestClose() { driver::requestClose(game); }
    // Another program destroys the window, or closes the game's connection (xkill).
    ::testing::AssertionResult destroyWindow();
    ::testing::AssertionResult killClient();
    // Closes the test's own connection to the game's X server, before that server stops.
    void closeDisplay() { driver::closeDisplay(game); }
    // Waits for the process to end; the failure says whether it is still running or how
    // it died.
    ::testing::AssertionResult waitForExit(int& exitCode, Millis timeout = Millis(5000));
    bool running() { return driver::running(game); }

    // Everything the game has written to standard error so far.
    std::string errors() const { return driver::readErrors(game); }
    // Everything the game has written to standard output so far.
    const std::string& output() { return driver::readOutput(game); }
    // Polls standard output until it holds at least `lines` complete lines.
    ::testing::AssertionResult waitForOutputLines(std::size_t lines, Millis timeout = Millis(3000));

    // Time since waitForFirstFrame saw the first frame. The game's clock started before
    // that frame was drawn, so it has run at least this long.
    Millis sinceFirstFrame() const;

    pid_t pid() const { return game.pid; }
    WindowId window() const { return game.window; }
    const std::string& folder() const { return game.folder; }

  private:
    ::testing::AssertionResult writeBlueprint(const std::vector<std::string>& rows);
    // A failure message's tail: the screenshot's path, or how the game ended.
    std::string failureEvidence(const sf::Image& shot, const std::string& tag);

    driver::Game game;
    int keptScreenshots = 0;
    std::chrono::steady_clock::time_point firstFrameSeen;
};
