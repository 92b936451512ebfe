// Child-process control, window lookup, pixel reads, key presses and the close request
// for the end-to-end tests. Talks to the X server with Xlib and to the keyboard through
// xdotool (XTEST), the same paths a player's input takes.
#include "game_process.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const Millis pollGap(10);
const char* const gameTitle = "Kelvane";

// Windows of other programs may vanish between our queries; such errors are not ours.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

std::string describeStatus(int status) {
    std::ostringstream out;
    if (WIFEXITED(status)) {
        out << "exited with code " << WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        out << "was killed by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status))
            << ")";
    } else {
        out << "ended with status " << status;
    }
    return out.str();
}

// Runs a helper tool to completion, killing it if it hangs.
::testing::AssertionResult runTool(const std::vector<std::string>& args,
                                   Millis timeout = Millis(5000)) {
    std::vector<char*> argv;
    std::string command;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
        command += (command.empty() ? "" : " ") + arg;
    }
    argv.push_back(nullptr);

    pid_t tool = -1;
    const int rc = posix_spawnp(&tool, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        return ::testing::AssertionFailure() << "cannot run `" << command << "`: " << strerror(rc);
    }
    const auto started = Clock::now();
    int status = 0;
    while (waitpid(tool, &status, WNOHANG) == 0) {
        if (Clock::now() - started > timeout) {
            kill(tool, SIGKILL);
            waitpid(tool, &status, 0);
            return ::testing::AssertionFailure()
                   << "`" << command << "` did not finish within " << timeout.count() << " ms";
        }
        std::this_thread::sleep_for(Millis(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return ::testing::AssertionFailure() << "`" << command << "` " << describeStatus(status);
    }
    return ::testing::AssertionSuccess();
}

int channel(unsigned long value, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const unsigned long full = mask >> shift;
    return static_cast<int>(((value & mask) >> shift) * 255 / full);
}

// The _NET_WM_PID of a window, or -1 when it has none.
long windowPid(Display* display, Window w) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

std::vector<Window> topLevelWindows(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        windows.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

} // namespace

std::string describe(Pixel p) {
    if (p.r < 0) {
        return "(unreadable)";
    }
    std::ostringstream out;
    out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
    return out.str();
}

bool isBlack(Pixel p) {
    return p.r == 0 && p.g == 0 && p.b == 0;
}

GameProcess::GameProcess() {
    XSetErrorHandler(ignoreXErrors);
    display = XOpenDisplay(nullptr);
}

GameProcess::~GameProcess() {
    if (child > 0) {
        kill(child, SIGTERM);
        int status = 0;
        const auto asked = Clock::now();
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (Clock::now() - asked > Millis(2000)) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(pollGap);
        }
    }
    if (outputPipe >= 0) {
        close(outputPipe);
    }
    if (display != nullptr) {
        XCloseDisplay(display);
    }
    if (!scratch.empty()) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
}

::testing::AssertionResult GameProcess::start() {
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        return ::testing::AssertionFailure()
               << "cannot open the X display " << (name ? name : "(DISPLAY unset)");
    }

    char pattern[] = "/tmp/kelvane-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return ::testing::AssertionFailure() << "cannot make a scratch folder: " << strerror(errno);
    }
    scratch = pattern;
    const fs::path source = KELVANE_SOURCE_DIR;
    std::error_code error;
    fs::copy(source / "assets", fs::path(scratch) / "assets", fs::copy_options::recursive, error);
    if (error) {
        return ::testing::AssertionFailure() << "cannot copy assets/: " << error.message();
    }
    // An empty "level editor" folder is not kept by version control; the game then plays
    // an empty level.
    if (fs::exists(source / "level editor")) {
        fs::copy(source / "level editor", fs::path(scratch) / "level editor",
                 fs::copy_options::recursive, error);
    } else {
        fs::create_directory(fs::path(scratch) / "level editor", error);
    }
    if (error) {
        return ::testing::AssertionFailure()
               << "cannot copy \"level editor\"/: " << error.message();
    }

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return ::testing::AssertionFailure() << "cannot make a pipe: " << strerror(errno);
    }
    for (Window existing : topLevelWindows(display)) {
        earlierWindows.insert(existing);
    }
    const char* binary = KELVANE_GAME_BINARY;
    const std::string folder = scratch;
    child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (chdir(folder.c_str()) != 0 || dup2(fds[1], STDOUT_FILENO) < 0) {
            _exit(126);
        }
        execl(binary, binary, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return ::testing::AssertionFailure() << "cannot fork: " << strerror(errno);
    }
    outputPipe = fds[0];
    fcntl(outputPipe, F_SETFL, fcntl(outputPipe, F_GETFL) | O_NONBLOCK);
    return ::testing::AssertionSuccess();
}

bool GameProcess::running() {
    if (child <= 0) {
        return false;
    }
    // Looks without reaping, so waitForExit can still collect the status.
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

::testing::AssertionResult GameProcess::findWindow(Millis timeout) {
    const auto started = Clock::now();
    std::string seen;
    while (true) {
        seen.clear();
        for (Window candidate : topLevelWindows(display)) {
            char* name = nullptr;
            if (earlierWindows.count(candidate) > 0 || XFetchName(display, candidate, &name) == 0 ||
                name == nullptr) {
                continue;
            }
            const std::string title = name;
            XFree(name);
            seen += " \"" + title + "\"";
            // Other test programs open windows with the same title on this display; the
            // library sets no _NET_WM_PID without a window manager, so that check is a bonus.
            const long owner = windowPid(display, candidate);
            XWindowAttributes attributes;
            if (title == gameTitle && (owner < 0 || owner == child) &&
                XGetWindowAttributes(display, candidate, &attributes) &&
                attributes.map_state == IsViewable) {
                gameWindow = candidate;
                break;
            }
        }
        if (gameWindow != 0) {
            return ::testing::AssertionSuccess();
        }
        int status = 0;
        if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            return ::testing::AssertionFailure()
                   << "the game " << describeStatus(status) << " before its window appeared";
        }
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "no viewable window titled \"" << gameTitle << "\" within " << timeout.count()
                   << " ms; titled windows seen:" << (seen.empty() ? " none" : seen);
        }
        std::this_thread::sleep_for(pollGap);
    }
}

WindowSize GameProcess::windowSize() {
    XWindowAttributes attributes;
    if (gameWindow == 0 || !XGetWindowAttributes(display, gameWindow, &attributes)) {
        return {};
    }
    return {attributes.width, attributes.height};
}

Pixel GameProcess::pixel(int x, int y) {
    XImage* image = XGetImage(display, gameWindow, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {-1, -1, -1};
    }
    const unsigned long value = XGetPixel(image, 0, 0);
    const Pixel p{channel(value, image->red_mask), channel(value, image->green_mask),
                  channel(value, image->blue_mask)};
    XDestroyImage(image);
    return p;
}

::testing::AssertionResult GameProcess::waitForPixel(int x, int y,
                                                     const std::function<bool(Pixel)>& wanted,
                                                     const std::string& what, Millis timeout) {
    const auto started = Clock::now();
    while (true) {
        const Pixel p = pixel(x, y);
        if (wanted(p)) {
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << describe(p) << ", not " << what
                   << ", after " << timeout.count() << " ms";
        }
        std::this_thread::sleep_for(pollGap);
    }
}

::testing::AssertionResult GameProcess::waitForFirstFrame(Millis timeout) {
    const auto started = Clock::now();
    while (true) {
        // A fresh window is all black; any frame of the game paints its background.
        for (int y = 110; y < 660; y += 220) {
            for (int x = 100; x < 1200; x += 250) {
                if (!isBlack(pixel(x, y))) {
                    return ::testing::AssertionSuccess();
                }
            }
        }
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "the window was still blank after " << timeout.count() << " ms";
        }
        std::this_thread::sleep_for(pollGap);
    }
}

::testing::AssertionResult GameProcess::focus() {
    return runTool({"xdotool", "windowfocus", "--sync", std::to_string(gameWindow)});
}

::testing::AssertionResult GameProcess::keyDown(const std::string& key) {
    return runTool({"xdotool", "keydown", key});
}

::testing::AssertionResult GameProcess::keyUp(const std::string& key) {
    return runTool({"xdotool", "keyup", key});
}

void GameProcess::requestClose() {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = gameWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, gameWindow, False, NoEventMask, &event);
    XFlush(display);
}

::testing::AssertionResult GameProcess::waitForExit(int& exitCode, Millis timeout) {
    if (child <= 0) {
        return ::testing::AssertionFailure() << "the game is not running";
    }
    const auto started = Clock::now();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "the game was still running after " << timeout.count() << " ms";
        }
        std::this_thread::sleep_for(Millis(2));
    }
    child = -1;
    output();
    if (!WIFEXITED(status)) {
        return ::testing::AssertionFailure() << "the game " << describeStatus(status);
    }
    exitCode = WEXITSTATUS(status);
    return ::testing::AssertionSuccess();
}

const std::string& GameProcess::output() {
    if (outputPipe < 0) {
        return captured;
    }
    char buffer[4096];
    while (true) {
        const ssize_t got = read(outputPipe, buffer, sizeof buffer);
        if (got > 0) {
            captured.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return captured;
}
