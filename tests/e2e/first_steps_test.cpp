// What a new player meets first: the window placed whole on screens of two sizes, and a
// tap of Space or a click sent as one press-and-release that the game still sees.
#include "scenario.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A virtual screen of its own for one test, which becomes DISPLAY while the test runs;
// the server stops and DISPLAY comes back when it goes.
class OwnScreen {
  public:
    OwnScreen(int width, int height) {
        const char* old = std::getenv("DISPLAY");
        if (old != nullptr) {
            previous = old;
        }
        // Servers started at the same moment by other programs may race for a display
        // number; the loser gives up, and another try finds a free one.
        for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
            ready = startServer(width, height);
        }
    }
    ~OwnScreen() {
        if (previous.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", previous.c_str(), 1);
        }
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    OwnScreen(const OwnScreen&) = delete;
    OwnScreen& operator=(const OwnScreen&) = delete;

    bool ready = false;

  private:
    bool startServer(int width, int height) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return false;
        }
        server = fork();
        if (server == 0) {
            dup2(pipeEnds[1], 3);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // Xvfb writes its display number and a line break once it accepts connections;
        // the pipe ends without one if it gives up.
        std::string number;
        char c = 0;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(pipeEnds[0]);
        if (c != '\n' || number.empty()) {
            waitpid(server, nullptr, 0);
            server = -1;
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    pid_t server = -1;
    std::string previous;
};

struct ScreenCase {
    int width, height;
    int x, y; // where the window must open
};

class WindowPlacement : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(WindowPlacement, OpensCentredAndWhollyOnTheScreen) {
    const ScreenCase& c = GetParam();
    OwnScreen screen(c.width, c.height);
    ASSERT_TRUE(screen.ready) << "no virtual screen of " << c.width << " x " << c.height;
    GameProcess game; // talks to the new screen
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.findWindow());
    ASSERT_TRUE(game.waitForFirstFrame());
    // The move may reach the server after the window's first frame: poll a while.
    WindowPlace place = game.windowPlace();
    for (int i = 0; i < 50 && (place.x != c.x || place.y != c.y); ++i) {
        std::this_thread::sleep_for(Millis(40));
        place = game.windowPlace();
    }
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    const WindowSize size = game.windowSize();
    EXPECT_LE(place.y + size.height, c.height) << "the floor and the bot lie below the screen";
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowPlacement,
                         ::testing::Values(ScreenCase{1280, 720, 40, 30},
                                           ScreenCase{1920, 1080, 360, 210}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

class QuickInput : public GameScenario {};

TEST_F(QuickInput, ASpaceTapSentAsOnePressAndReleaseStartsPlay) {
    ASSERT_NO_FATAL_FAILURE(launch(roomLevel()));
    ASSERT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));
    // Down and up in one go: the key is up before the game handles its event.
    ASSERT_TRUE(game.keyDown("space"));
    ASSERT_TRUE(game.keyUp("space"));
    EXPECT_TRUE(game.waitForScreen("the play field", playField(art)));
}

TEST_F(QuickInput, AClickSentAsOnePressAndReleaseReturnsToTheMenu) {
    ASSERT_NO_FATAL_FAILURE(launch(roomLevel()));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    ASSERT_NO_FATAL_FAILURE(pauseWithEscape());
    ASSERT_TRUE(game.movePointer(200, 80));
    std::this_thread::sleep_for(Millis(250)); // the pointer is recorded at the next poll
    // Shorter than the gap between two polls of the mouse: only the window's event sees it.
    ASSERT_TRUE(game.buttonDown(1));
    ASSERT_TRUE(game.buttonUp(1));
    EXPECT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));
    ASSERT_TRUE(game.waitForOutputLines(1));
    std::this_thread::sleep_for(Millis(250));
    EXPECT_EQ(game.output(), "Mouse: 200\t80\n");
}

} // namespace

namespace {

class FullScreen : public GameScenario {
  protected:
    // F11, then the window made again is found, focused and of the expected size.
    ::testing::AssertionResult switchTo(int width, int height) {
        const ::testing::AssertionResult tapped = game.tapKey("F11");
        if (!tapped) {
            return tapped;
        }
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(Millis(50));
            if (game.findWindow(Millis(500))) {
                const WindowSize size = game.windowSize();
                if (size.width == width && size.height == height) {
                    return game.focus();
                }
            }
        }
        return ::testing::AssertionFailure() << "no " << width << " x " << height << " window";
    }
};

TEST_F(FullScreen, F11FillsTheScreenAndClicksMapToTheGamesOwnPixels) {
    ASSERT_NO_FATAL_FAILURE(launch(roomLevel()));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    ASSERT_NO_FATAL_FAILURE(pauseWithEscape());

    // The test server's screen is 1280 x 1024: the picture is scaled by 16/15 to 1280 x 704,
    // between bars 160 pixels high. The screen pixel (213, 245) has its centre in the game's
    // pixel (200, 80), on "Back to Menu".
    ASSERT_TRUE(switchTo(1280, 1024));
    ASSERT_TRUE(game.movePointer(213, 245));
    std::this_thread::sleep_for(Millis(250));
    ASSERT_TRUE(game.buttonDown(1));
    ASSERT_TRUE(game.waitForOutputLines(1));
    std::this_thread::sleep_for(Millis(250));
    ASSERT_TRUE(game.buttonUp(1));
    EXPECT_EQ(game.output(), "Mouse: 200\t80\n");
    EXPECT_EQ(game.pixel(600, 40).r, 0) << "the bar above the picture is not black";

    // Back in the window, the click has led to the title screen.
    ASSERT_TRUE(switchTo(1200, 660));
    EXPECT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));
}

} // namespace
