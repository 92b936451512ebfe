// The pointer over the real window, moved by XTest: every window pixel on both sides of
// each edge of "Back to Menu" is printed as the game pixel drawn under it and turns the
// button green exactly when it lies on it, in a window at scale 1, at scale 2 and in full
// screen; and --scale shrinks to what fits the screen's work area.
#include "scenario.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The run the game records while the pointer is moved: its "pointer=X,Y" items are the one
// trace of the mouse polls that shows outside the game.
const std::string runName = "pointer run.txt";

// The pointer the game last recorded ("X,Y"), read from the run file it is writing in its
// folder; empty before the first.
std::string recordedPointer(const std::string& folder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(runName + ".recording-", 0) != 0) {
            continue;
        }
        std::ostringstream run;
        run << std::ifstream(entry.path()).rdbuf();
        const std::string text = run.str();
        const std::size_t at = text.rfind("pointer=");
        if (at == std::string::npos) {
            return "";
        }
        const std::size_t from = at + std::string("pointer=").size();
        return text.substr(from, text.find_first_of(" \n", from) - from);
    }
    return "";
}

// The work area a window manager publishes on the root window (_NET_WORKAREA), set for one
// test and taken away again however it ends.
class WorkArea {
  public:
    WorkArea(int width, int height) : display(XOpenDisplay(nullptr)) {
        if (display != nullptr) {
            const long area[4] = {0, 0, width, height};
            XChangeProperty(display, DefaultRootWindow(display), atom(), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
            XSync(display, False);
        }
    }
    ~WorkArea() {
        if (display != nullptr) {
            XDeleteProperty(display, DefaultRootWindow(display), atom());
            XCloseDisplay(display);
        }
    }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

  private:
    Atom atom() { return XInternAtom(display, "_NET_WORKAREA", False); }
    Display* display;
};

// Where the game's 1200 x 660 picture lies in a window of this size: as large as fits,
// centred, as the window's view is set up.
struct Picture {
    double left, top, width, height;
};
Picture pictureIn(WindowSize size) {
    const double fit = std::min(size.width / 1200.0, size.height / 660.0);
    const double width = std::round(1200 * fit);
    const double height = std::round(660 * fit);
    return {std::floor((size.width - width) / 2 + 0.5),
            std::floor((size.height - height) / 2 + 0.5), width, height};
}

// The game pixel drawn on a window pixel along one axis: the one under its centre.
int gameAt(int windowPixel, double start, double length, int gameLength) {
    return static_cast<int>(std::floor((windowPixel + 0.5 - start) * gameLength / length));
}

// The last window pixel before game coordinate `edge` and the first at or past it.
std::pair<int, int> pixelsAround(int edge, double start, double length, int gameLength) {
    int w = static_cast<int>(start + edge * length / gameLength) - 3;
    while (gameAt(w + 1, start, length, gameLength) < edge) {
        ++w;
    }
    return {w, w + 1};
}

struct Point {
    int x, y;         // window pixels
    int gameX, gameY; // the game pixel drawn there
    bool onButton;    // 160 <= x < 310, 70 <= y < 96
    // Where the button shows the other colour, one coordinate away: the button's middle
    // for a point off it, the point's column below the button for one on it.
    int fromX, fromY;
};

// Both sides of each edge of "Back to Menu", across the middle of the opposite side.
std::vector<Point> edgePoints(const Picture& p) {
    std::vector<Point> points;
    const int middleX = pixelsAround(235, p.left, p.width, 1200).second;
    const int middleY = pixelsAround(83, p.top, p.height, 660).second;
    const int belowY = pixelsAround(300, p.top, p.height, 660).second;
    const auto add = [&](int x, int y) {
        const int gx = gameAt(x, p.left, p.width, 1200);
        const int gy = gameAt(y, p.top, p.height, 660);
        const bool on = gx >= 160 && gx < 310 && gy >= 70 && gy < 96;
        points.push_back({x, y, gx, gy, on, on ? x : middleX, on ? belowY : middleY});
    };
    for (const int edge : {160, 310}) {
        const auto [before, after] = pixelsAround(edge, p.left, p.width, 1200);
        add(before, middleY);
        add(after, middleY);
    }
    for (const int edge : {70, 96}) {
        const auto [before, after] = pixelsAround(edge, p.top, p.height, 660);
        add(middleX, before);
        add(middleX, after);
    }
    return points;
}

class Pointer : public GameScenario {
  protected:
    // A left click at the point on the title screen (no button there) prints line `line`.
    // The press prints the pointer as the poll before it left it, so it waits until the
    // game has recorded the pointer there: a busy machine polls late.
    ::testing::AssertionResult clickPrints(const Point& point, std::size_t line) {
        ::testing::AssertionResult moved = game.movePointer(point.x, point.y);
        if (!moved) {
            return moved;
        }
        const std::string here = std::to_string(point.gameX) + "," + std::to_string(point.gameY);
        const auto until = std::chrono::steady_clock::now() + Millis(5000) * timeScale;
        std::string recorded;
        while ((recorded = recordedPointer(game.folder())) != here) {
            if (std::chrono::steady_clock::now() > until) {
                return ::testing::AssertionFailure() << "the game never recorded the pointer at "
                                                     << here << " (last at \"" << recorded << "\")";
            }
            std::this_thread::sleep_for(Millis(10));
        }
        ::testing::AssertionResult down = game.buttonDown(1);
        ::testing::AssertionResult printed = game.waitForOutputLines(line);
        ::testing::AssertionResult up = game.buttonUp(1);
        return !down ? down : !printed ? printed : up;
    }

    // On the pause screen: moves the pointer to window (x, y) and waits for the label to
    // turn green, or to show no green.
    ::testing::AssertionResult shows(bool lit, int x, int y, const Picture& p) {
        ::testing::AssertionResult moved = game.movePointer(x, y);
        if (!moved) {
            return moved;
        }
        const double scale = p.width / 1200;
        const Rect label{static_cast<int>(p.left + 163 * scale),
                         static_cast<int>(p.top + 72 * scale), static_cast<int>(147 * scale),
                         static_cast<int>(24 * scale)};
        const ScreenTest green = colourShown(textGreen, label, 10, "green text in the button");
        const std::string where =
            "pointer at window (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return lit ? game.waitForScreen("\"Back to Menu\" green, " + where, green)
                   : game.waitForScreen("\"Back to Menu\" not green, " + where, absent(green));
    }

    // The label turns green exactly when the pointer is on the button. The colour the point
    // calls for may already show before the game has polled the pointer there (a busy
    // machine polls and draws late), so the pointer first goes where the other colour shows:
    // only the point's own poll can change it back.
    ::testing::AssertionResult hover(const Point& point, const Picture& p) {
        ::testing::AssertionResult away = shows(!point.onButton, point.fromX, point.fromY, p);
        return !away ? away : shows(point.onButton, point.x, point.y, p);
    }

    void checkEdges(const std::vector<std::string>& arguments, WindowSize expected) {
        std::vector<std::string> recorded = arguments;
        recorded.insert(recorded.end(), {"--record", runName});
        ASSERT_NO_FATAL_FAILURE(launch(roomLevel(), nullptr, recorded));
        const WindowSize size = game.windowSize();
        ASSERT_EQ(size.width, expected.width);
        ASSERT_EQ(size.height, expected.height);
        const Picture picture = pictureIn(size);
        const std::vector<Point> points = edgePoints(picture);

        // The title screen has no button: each click only prints where it was.
        std::this_thread::sleep_for(Millis(500));
        std::string printed;
        for (std::size_t i = 0; i < points.size(); ++i) {
            ASSERT_TRUE(clickPrints(points[i], i + 1));
            printed += "Mouse: " + std::to_string(points[i].gameX) + "\t" +
                       std::to_string(points[i].gameY) + "\n";
        }
        EXPECT_EQ(game.output(), printed);

        // Play, then the pause screen with its button.
        ASSERT_TRUE(game.tapKey("space"));
        std::this_thread::sleep_for(Millis(600));
        ASSERT_TRUE(game.tapKey("Escape"));
        std::this_thread::sleep_for(Millis(500));
        for (const Point& point : points) {
            EXPECT_TRUE(hover(point, picture));
        }
    }
};

TEST_F(Pointer, EveryPixelAtTheButtonsEdgesAtScaleOne) {
    checkEdges({}, {1200, 660});
}

TEST_F(Pointer, EveryPixelAtTheButtonsEdgesAtScaleTwo) {
    const WorkArea roomy(2600, 1500);
    checkEdges({"--scale", "2"}, {2400, 1320});
}

TEST_F(Pointer, EveryPixelAtTheButtonsEdgesInFullScreen) {
    // The test server's screen: 1280 x 1024, the picture 1280 x 704 between bars.
    checkEdges({"--fullscreen"}, {1280, 1024});
}

// --scale N opens the largest window that fits the work area with its frame, and says so
// when that is not N; scale 1 is never changed.
TEST(WindowScale, ShrinksToTheWorkAreaAndSaysSoOnce) {
    struct Case {
        const char* name;
        int areaWidth, areaHeight; // 0: no window manager publishes one (the whole screen)
        const char* scale;
        WindowSize window;
        bool said;
    };
    const Case cases[] = {
        {"no work area: the 1280 x 1024 screen", 0, 0, "2", {1200, 660}, true},
        {"a 1080p desktop with a panel", 1920, 1050, "2", {1200, 660}, true},
        {"room for twice the size", 2600, 1500, "2", {2400, 1320}, false},
        {"scale 1 on a tiny work area", 800, 600, "1", {1200, 660}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<WorkArea> area;
        if (c.areaWidth > 0) {
            area = std::make_unique<WorkArea>(c.areaWidth, c.areaHeight);
        }
        GameProcess game;
        ASSERT_TRUE(game.start({}, nullptr, {"--scale", c.scale}));
        ASSERT_TRUE(game.findWindow());
        ASSERT_TRUE(game.waitForFirstFrame());
        EXPECT_EQ(game.windowSize().width, c.window.width);
        EXPECT_EQ(game.windowSize().height, c.window.height);
        const std::string errors = game.errors();
        const std::string line = "does not fit the screen";
        const std::size_t first = errors.find(line);
        EXPECT_EQ(first != std::string::npos, c.said) << errors;
        EXPECT_TRUE(first == std::string::npos || errors.find(line, first + 1) == std::string::npos)
            << "said more than once: " << errors;
        game.requestClose();
        int exitCode = -1;
        EXPECT_TRUE(game.waitForExit(exitCode));
    }
}

} // namespace
