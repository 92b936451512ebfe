// The window and everything that needs its OpenGL context: textures, glyphs, and the
// drawer that turns descriptions into sprites, rectangles and texts; and the watch on when
// the window loses its picture.
#include "app/platform/window.h"

#include "common/state.h"
#include "resources/image_file.h"
#include "resources/textures.h"
#include "ui/draw.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <iostream>
#include <vector>

bool displayAvailable() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

void placeWindow() {
    // SFML centres a new window using the screen's width for both coordinates, which
    // puts the floor and the bot below a 16:9 screen's edge.
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    const int x = std::max(0, (static_cast<int>(desktop.width) - windowWidth) / 2);
    const int y = std::max(0, (static_cast<int>(desktop.height) - shownHeight) / 2);
    window->setPosition(sf::Vector2i(x, y));
}

bool fullscreen = false;
std::string windowTitle = "Kelvane";
int windowScale = 1;
std::atomic<unsigned long> shownWindowId{0};
bool windowPictureLost = true;

int fittingScale(int wanted, sf::Vector2i workArea) {
    int scale = wanted;
    while (scale > 1 && (windowWidth * scale + frameAllowanceWidth > workArea.x ||
                         shownHeight * scale + frameAllowanceHeight > workArea.y)) {
        --scale;
    }
    return std::max(1, scale);
}

// One CARDINAL-array property of the root window, or nothing.
static std::vector<long> rootCardinals(Display* display, const char* name) {
    std::vector<long> values;
    const Atom property = XInternAtom(display, name, True);
    if (property == None) {
        return values;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data);
    if (status == Success && type == XA_CARDINAL && format == 32 && data != nullptr) {
        const long* numbers = reinterpret_cast<const long*>(data);
        values.assign(numbers, numbers + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

sf::Vector2i screenWorkArea() {
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    sf::Vector2i area(static_cast<int>(desktop.width), static_cast<int>(desktop.height));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return area;
    }
    // Four numbers (x, y, width, height) per desktop; the current desktop's, or the first's.
    const std::vector<long> workAreas = rootCardinals(display, "_NET_WORKAREA");
    const std::vector<long> current = rootCardinals(display, "_NET_CURRENT_DESKTOP");
    std::size_t desktopIndex = current.empty() ? 0 : static_cast<std::size_t>(current[0]);
    if (4 * desktopIndex + 3 >= workAreas.size()) {
        desktopIndex = 0;
    }
    if (workAreas.size() >= 4 * desktopIndex + 4 && workAreas[4 * desktopIndex + 2] > 0 &&
        workAreas[4 * desktopIndex + 3] > 0) {
        area = sf::Vector2i(static_cast<int>(workAreas[4 * desktopIndex + 2]),
                            static_cast<int>(workAreas[4 * desktopIndex + 3]));
    }
    XCloseDisplay(display);
    return area;
}

// A scale too large for the screen shrinks to the largest that fits, said once; F11 and
// back returns to that window.
static void fitScaleToScreen() {
    if (windowScale == 1) {
        return;
    }
    const sf::Vector2i area = screenWorkArea();
    const int fitting = fittingScale(windowScale, area);
    if (fitting != windowScale) {
        std::cerr << "kelvane: a window at --scale " << windowScale << " ("
                  << windowWidth * windowScale << " x " << shownHeight * windowScale
                  << ") does not fit the screen's " << area.x << " x " << area.y
                  << "; playing at --scale " << fitting << "\n";
        windowScale = fitting;
    }
}

sf::FloatRect pictureArea(sf::Vector2u size) {
    // The largest whole-picture fit, centred; the rest of the window is black bars.
    const float fit = std::min(float(size.x) / windowWidth, float(size.y) / shownHeight);
    const float width = windowWidth * fit / float(size.x);
    const float height = shownHeight * fit / float(size.y);
    return sf::FloatRect((1.f - width) / 2.f, (1.f - height) / 2.f, width, height);
}

// The connection that hears the window's exposures, and the window it watches (0: none yet).
// Each client chooses the events it hears of a window, so this one's choice leaves SFML's as
// it is.
static Display* exposureDisplay = nullptr;
static unsigned long watchedWindow = 0;
static bool exposuresUnheard = false;

// Makes (or makes again) the window in the current mode, with the game's 1200 x 660
// picture scaled into it.
static void createWindow() {
    if (fullscreen) {
        window->create(sf::VideoMode::getDesktopMode(), windowTitle, sf::Style::Fullscreen);
    } else {
        window->create(sf::VideoMode(windowWidth * windowScale, shownHeight * windowScale, 32),
                       windowTitle, sf::Style::Close);
        placeWindow();
    }
    shownWindowId = static_cast<unsigned long>(window->getSystemHandle());
    sf::View view(sf::FloatRect(0.f, 0.f, float(windowWidth), float(shownHeight)));
    view.setViewport(pictureArea(window->getSize()));
    window->setView(view);
    window->setFramerateLimit(30);
    // The bars are never drawn over: black once, in both buffers.
    for (int i = 0; i < 2; ++i) {
        window->clear(sf::Color::Black);
        window->display();
    }
    windowPictureLost = true;
    watchedWindow = 0;
}

void noteWindowExposures() {
    const unsigned long id = shownWindowId;
    if (id == 0 || exposuresUnheard) {
        windowPictureLost = true;
        return;
    }
    if (exposureDisplay == nullptr) {
        exposureDisplay = XOpenDisplay(nullptr);
        if (exposureDisplay == nullptr) {
            exposuresUnheard = true;
            windowPictureLost = true;
            return;
        }
    }
    if (watchedWindow != id) {
        XSelectInput(exposureDisplay, id,
                     ExposureMask | VisibilityChangeMask | StructureNotifyMask);
        XFlush(exposureDisplay);
        watchedWindow = id;
        windowPictureLost = true;
    }
    while (XPending(exposureDisplay) > 0) {
        XEvent event;
        XNextEvent(exposureDisplay, &event);
        // A window made again still sends the old one's last events: they change nothing.
        if (event.xany.window != id) {
            continue;
        }
        switch (event.type) {
        case Expose:
        case VisibilityNotify:
        case MapNotify:
        case ConfigureNotify:
            windowPictureLost = true;
            break;
        default:
            break;
        }
    }
}

bool openWindow() {
    // The mouse thread queries the window while the main thread uses it, so Xlib must be
    // thread-safe before its first call.
    XInitThreads();
    if (!displayAvailable()) {
        std::cerr << "kelvane: cannot open the display; Kelvane needs a graphical desktop "
                     "(is DISPLAY set?)\n";
        return false;
    }
    fitScaleToScreen();
    window = std::make_unique<sf::RenderWindow>();
    createWindow();
    drawer = drawIntoWindow;
    return true;
}

void toggleFullscreen() {
    // The mouse thread asks the window for its focus and the pointer: not while it is
    // made again.
    std::lock_guard<std::mutex> hold(windowMutex);
    fullscreen = !fullscreen;
    createWindow();
    setWindowIcon(assetPath("block.png"));
}

void setWindowTitle(const std::string& title) {
    windowTitle = title;
    if (window != nullptr) {
        window->setTitle(title);
    }
}

void setWindowIcon(const std::string& path) {
    // The icon is the crate's picture, already reported if it is damaged.
    std::string problem;
    sf::Image icon;
    if (readPngFile(path, icon, problem)) {
        window->setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());
    }
}

static void drawPicture(const DrawItem& item) {
    // A key never loaded draws nothing; the game never asks for one.
    sf::Sprite* sprite = findSprite(item.key);
    if (sprite == nullptr) {
        return;
    }
    sprite->setColor(item.color);
    sprite->setPosition(item.x, item.y);
    window->draw(*sprite, sf::RenderStates::Default);
}

static void drawRect(const DrawItem& item) {
    sf::RectangleShape shape(sf::Vector2f(item.width, item.height));
    shape.setPosition(item.x, item.y);
    shape.setFillColor(item.color);
    window->draw(shape, sf::RenderStates::Default);
}

static void drawText(const DrawItem& item) {
    sf::Text text(item.text, uiFont, item.size);
    const int originX = labelOriginX(item.alignment, text.getLocalBounds().width);
    text.setOrigin(static_cast<float>(originX), 0.f);
    text.setPosition(item.x, item.y);
    text.setFillColor(item.color);
    window->draw(text, sf::RenderStates::Default);
}

void drawIntoWindow(const DrawItem& item) {
    if (window == nullptr) {
        return;
    }
    switch (item.kind) {
    case DrawPicture:
        drawPicture(item);
        break;
    case DrawRect:
        drawRect(item);
        break;
    case DrawText:
        drawText(item);
        break;
    }
}
