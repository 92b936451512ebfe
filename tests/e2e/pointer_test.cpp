// The pointer over the real window, moved by XTest: every window pixel on both sides of
// each edge of "Back to Menu" is printed as the game pixel drawn under it and turns the
// button green exactly when it lies on it, in a window at scale 1, at scale 2 and in full
// screen; and --scale shrinks to what fits the screen's work area.
#include "scenario.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The game polls the pointer every 50 ms: after this long a new position is surely recorded.
const Millis settle(200);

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
};

// Both sides of each edge of "Back to Menu", across the middle of the opposite side.
std::vector<Point> edgePoints(const Picture& p) {
    std::vector<Point> points;
    const auto add = [&](int x, int y) {
        const int gx = gameAt(x, p.left, p.width, 1200);
        const int gy = gameAt(y, p.top, p.height, 660);
        points.push_back({x, y, gx, gy, gx >= 160 && gx < 310 && gy >= 70 && gy < 96});
    };
    const int middleX = pixelsAround(235, p.left, p.width, 1200).second;
    const int middleY = pixelsAround(83, p.top, p.height, 660).second;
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
    ::testing::AssertionResult clickPrints(const Point& point, std::size_t line) {
        ::testing::AssertionResult moved = game.movePointer(point.x, point.y);
        if (!moved) {
            return moved;
        }
        std::this_thread::sleep_for(settle);
        ::testing::AssertionResult down = game.buttonDown(1);
        ::testing::AssertionResult printed = game.waitForOutputLines(line);
        ::testing::AssertionResult up = game.buttonUp(1);
        return !down ? down : !printed ? printed : up;
    }

    // On the pause screen: the label turns green exactly when the pointer is on the button.
    ::testing::AssertionResult hover(const Point& point, const Picture& p) {
        ::testing::AssertionResult moved = game.movePointer(point.x, point.y);
        if (!moved) {
            return moved;
        }
        const double scale = p.width / 1200;
        const Rect label{static_cast<int>(p.left + 163 * scale),
                         static_cast<int>(p.top + 72 * scale), static_cast<int>(147 * scale),
                         static_cast<int>(24 * scale)};
        const ScreenTest green = colourShown(textGreen, label, 10, "green text in the button");
        const std::string where =
            "pointer at window (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
        if (point.onButton) {
            return game.waitForScreen("\"Back to Menu\" green, " + where, green);
        }
        std::this_thread::sleep_for(settle);
        return game.keepsShowing(
            "\"Back to Menu\" not green, " + where,
            [&green](const sf::Image& shot, std::string& seen) {
                std::string ignored;
                seen = "green text in the button";
                return !green(shot, ignored);
            },
            Millis(150));
    }

    void checkEdges(const std::vector<std::string>& arguments, WindowSize expected) {
        ASSERT_NO_FATAL_FAILURE(launch(roomLevel(), nullptr, arguments));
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
