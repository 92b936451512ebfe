// Child-process control, window lookup, screenshots, key presses, pointer moves, clicks,
// focus changes and the close request for the end-to-end tests. Talks to the X server with
// Xlib and to keyboard and mouse through xdotool (XTEST), the paths a player's input takes.
#include "game_process.h"

#include "support/x_window.h"
#include "world/legend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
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

// Where a failed run keeps its screenshots: e2e-failures/ in the build folder.
const char* const failureFolder = KELVANE_E2E_FAILURE_DIR;

// The running test's name, fit for a file name ("Suite.Test", parameters included).
std::string scenarioName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info == nullptr ? "outside-a-test"
                                       : std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

std::string fileTag(const std::string& words) {
    std::string tag;
    for (char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            tag += c;
        } else if (!tag.empty() && tag.back() != '-') {
            tag += '-';
        }
        if (tag.size() >= 40) {
            break;
        }
    }
    while (!tag.empty() && tag.back() == '-') {
        tag.pop_back();
    }
    return tag;
}

long elapsedMs(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<Millis>(Clock::now() - since).count());
}

} // namespace

const int timeScale = KELVANE_E2E_TIME_SCALE;

::testing::AssertionResult runTool(const std::vector<std::string>& args, Millis timeout,
                                   const std::string& log) {
    std::vector<char*> argv;
    std::string command;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
        command += (command.empty() ? "" : " ") + arg;
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!log.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t tool = -1;
    const int rc = posix_spawnp(&tool, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return ::testing::AssertionFailure() << "cannot run `" << command << "`: " << strerror(rc);
    }
    const auto started = Clock::now();
    int status = 0;
    auto failure = [&]() {
        ::testing::AssertionResult result = ::testing::AssertionFailure();
        result << "`" << command << "` ";
        if (!log.empty()) {
            std::ifstream file(log);
            result << "(its output: \""
                   << std::string((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>())
                   << "\") ";
        }
        return result;
    };
    while (waitpid(tool, &status, WNOHANG) == 0) {
        if (Clock::now() - started > timeout) {
            kill(tool, SIGKILL);
            waitpid(tool, &status, 0);
            return failure() << "did not finish within " << timeout.count() << " ms";
        }
        std::this_thread::sleep_for(Millis(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return failure() << describeStatus(status);
    }
    return ::testing::AssertionSuccess();
}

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
    for (const std::string& key : std::set<std::string>(heldKeys)) {
        keyUp(key);
    }
    for (int button : std::set<int>(heldButtons)) {
        buttonUp(button);
    }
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

::testing::AssertionResult GameProcess::makeScratch() {
    // One object, one game: a second start would leave the first game's folder behind.
    if (!scratch.empty()) {
        return ::testing::AssertionFailure() << "this GameProcess has started a game already";
    }
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        return ::testing::AssertionFailure()
               << "cannot open the X display " << (name ? name : "(DISPLAY unset)");
    }

    // Under the temporary directory the environment names (TMPDIR), so that parallel runs
    // and sandboxes keep their scratch copies apart; the destructor removes it.
    std::error_code tempError;
    const fs::path temp = fs::temp_directory_path(tempError);
    if (tempError) {
        return ::testing::AssertionFailure()
               << "no temporary directory for a scratch folder: " << tempError.message();
    }
    std::string pattern = (temp / "kelvane-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return ::testing::AssertionFailure()
               << "cannot make a scratch folder under " << temp << ": " << strerror(errno);
    }
    scratch = pattern;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameProcess::startProgram(const std::string& binary,
                                                     const std::vector<std::string>& environment,
                                                     const std::vector<std::string>& arguments) {
    const ::testing::AssertionResult made = makeScratch();
    if (!made) {
        return made;
    }
    return spawn(binary, environment, arguments);
}

::testing::AssertionResult GameProcess::start(const std::vector<std::string>& levelRows,
                                              const Arrangement& arrange,
                                              const std::vector<std::string>& arguments) {
    const ::testing::AssertionResult made = makeScratch();
    if (!made) {
        return made;
    }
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
    if (!levelRows.empty()) {
        const ::testing::AssertionResult written = writeBlueprint(levelRows);
        if (!written) {
            return written;
        }
    }
    if (arrange) {
        std::string why;
        if (!arrange(scratch, why)) {
            return ::testing::AssertionFailure() << "cannot arrange the scratch folder: " << why;
        }
    }

    return spawn(KELVANE_GAME_BINARY, {}, arguments);
}

::testing::AssertionResult GameProcess::spawn(const std::string& binary,
                                              const std::vector<std::string>& environment,
                                              const std::vector<std::string>& arguments) {
    // The child gets the test program's environment with `environment` laid over it, all
    // made before the fork.
    std::vector<std::string> variables(environment);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('=') + 1);
        const bool replaced =
            std::any_of(environment.begin(), environment.end(),
                        [&](const std::string& given) { return given.rfind(name, 0) == 0; });
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return ::testing::AssertionFailure() << "cannot make a pipe: " << strerror(errno);
    }
    for (Window existing : topLevelWindows(display)) {
        earlierWindows.insert(existing);
    }
    const std::string folder = scratch;
    // Standard error goes to a file beside the game's data: it never fills up a pipe.
    errorFile = (fs::path(scratch) / ".stderr").string();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t testProgram = getpid();
    child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec. The game dies with the test
        // program even when that crashes or is killed and no destructor runs.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != testProgram ||
            chdir(folder.c_str()) != 0 || dup2(fds[1], STDOUT_FILENO) < 0) {
            _exit(126);
        }
        const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) {
            _exit(126);
        }
        execve(binary.c_str(), argv.data(), envp.data());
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
    timeout *= timeScale;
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

WindowPlace GameProcess::windowPlace() {
    Window child = 0;
    int x = -1;
    int y = -1;
    if (gameWindow == 0 || !XTranslateCoordinates(display, gameWindow, DefaultRootWindow(display),
                                                  0, 0, &x, &y, &child)) {
        return {-1, -1};
    }
    return {x, y};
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

::testing::AssertionResult GameProcess::waitForFirstFrame(Millis timeout) {
    timeout *= timeScale;
    const auto started = Clock::now();
    while (true) {
        // A fresh window is all black; any frame of the game paints its background.
        for (int y = 110; y < 660; y += 220) {
            for (int x = 100; x < 1200; x += 250) {
                if (!isBlack(pixel(x, y))) {
                    firstFrameSeen = Clock::now();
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
    heldKeys.insert(key);
    return runTool({"xdotool", "keydown", key});
}

::testing::AssertionResult GameProcess::keyUp(const std::string& key) {
    heldKeys.erase(key);
    return runTool({"xdotool", "keyup", key});
}

void GameProcess::requestClose() {
    sendCloseRequest(display, gameWindow);
}

::testing::AssertionResult GameProcess::waitForExit(int& exitCode, Millis timeout) {
    timeout *= timeScale;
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

std::string GameProcess::errors() const {
    std::ifstream file(errorFile);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

::testing::AssertionResult GameProcess::writeBlueprint(const std::vector<std::string>& rows) {
    std::size_t width = 1;
    for (const std::string& row : rows) {
        width = std::max(width, row.size());
    }
    // The game reads 22 rows; the rows not given stay empty.
    const unsigned height = 22;
    sf::Image blueprint;
    blueprint.create(static_cast<unsigned>(width), height, sf::Color::White);
    for (std::size_t r = 0; r < rows.size() && r < height; ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            blueprint.setPixel(static_cast<unsigned>(c), static_cast<unsigned>(r),
                               tileColorOf(rows[r][c]));
        }
    }
    const fs::path path = fs::path(scratch) / "level editor" / "blueprint.png";
    if (!blueprint.saveToFile(path.string())) {
        return ::testing::AssertionFailure() << "cannot write the blueprint " << path;
    }
    return ::testing::AssertionSuccess();
}

sf::Image GameProcess::capture() {
    sf::Image shot;
    const WindowSize size = windowSize();
    if (size.width <= 0 || size.height <= 0) {
        return shot;
    }
    XImage* image = XGetImage(display, gameWindow, 0, 0, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return shot;
    }
    std::vector<sf::Uint8> rgba(static_cast<std::size_t>(size.width) * size.height * 4);
    // The usual 24-bit layout is read directly; anything else pixel by pixel.
    const bool directLayout = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                              image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                              image->blue_mask == 0xff;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            sf::Uint8* out = &rgba[(static_cast<std::size_t>(y) * size.width + x) * 4];
            if (directLayout) {
                const auto* in = reinterpret_cast<const unsigned char*>(
                    image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + x * 4);
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            } else {
                const unsigned long value = XGetPixel(image, x, y);
                out[0] = static_cast<sf::Uint8>(channel(value, image->red_mask));
                out[1] = static_cast<sf::Uint8>(channel(value, image->green_mask));
                out[2] = static_cast<sf::Uint8>(channel(value, image->blue_mask));
            }
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    shot.create(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), rgba.data());
    return shot;
}

std::string GameProcess::keepScreenshot(const sf::Image& shot, const std::string& tag) {
    if (shot.getSize().x == 0) {
        return "(no screenshot: the window could not be read)";
    }
    std::error_code error;
    fs::create_directories(failureFolder, error);
    ++keptScreenshots;
    const fs::path path =
        fs::path(failureFolder) /
        (scenarioName() + "-" + std::to_string(keptScreenshots) + "-" + fileTag(tag) + ".png");
    if (error || !shot.saveToFile(path.string())) {
        return "(the screenshot could not be saved to " + path.string() + ")";
    }
    return path.string();
}

std::string GameProcess::failureEvidence(const sf::Image& shot, const std::string& tag) {
    std::string evidence = "\n  screenshot: " + keepScreenshot(shot, tag);
    if (!running()) {
        evidence += "\n  the game is no longer running";
    }
    return evidence;
}

::testing::AssertionResult GameProcess::waitForScreen(const std::string& what,
                                                      const ScreenTest& test, Millis timeout) {
    timeout *= timeScale;
    const auto started = Clock::now();
    while (true) {
        const sf::Image shot = capture();
        std::string seen;
        if (shot.getSize().x == 0) {
            seen = "the window could not be read";
        } else if (test(shot, seen)) {
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "[" << scenarioName() << "] the window did not show " << what << " within "
                   << timeout.count() << " ms\n  last seen: " << seen
                   << failureEvidence(shot, what);
        }
        std::this_thread::sleep_for(pollGap);
    }
}

::testing::AssertionResult GameProcess::keepsShowing(const std::string& what,
                                                     const ScreenTest& test, Millis duration) {
    const auto started = Clock::now();
    do {
        const sf::Image shot = capture();
        std::string seen;
        if (shot.getSize().x == 0 || !test(shot, seen)) {
            return ::testing::AssertionFailure()
                   << "[" << scenarioName() << "] the window stopped showing " << what << " after "
                   << elapsedMs(started) << " ms\n  seen: "
                   << (shot.getSize().x == 0 ? "the window could not be read" : seen)
                   << failureEvidence(shot, what);
        }
        std::this_thread::sleep_for(pollGap);
    } while (Clock::now() - started < duration);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameProcess::focusElsewhere() {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    // Beside the game's window, so it hides none of the pixels the tests read.
    Window unused = 0;
    int gameX = 0, gameY = 0;
    XTranslateCoordinates(display, gameWindow, root, 0, 0, &gameX, &gameY, &unused);
    const WindowSize game = windowSize();
    int x = DisplayWidth(display, screen) - 20, y = DisplayHeight(display, screen) - 20;
    if (x < gameX + game.width && y < gameY + game.height) {
        x = 0;
        y = 0;
    }
    if (otherWindow == 0) {
        otherWindow = XCreateSimpleWindow(display, root, x, y, 10, 10, 0, 0, 0);
        XStoreName(display, otherWindow, "another program");
        XMapWindow(display, otherWindow);
        XSync(display, False);
    }
    const auto started = Clock::now();
    while (true) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, otherWindow, &attributes) &&
            attributes.map_state == IsViewable) {
            XSetInputFocus(display, otherWindow, RevertToParent, CurrentTime);
            XSync(display, False);
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(display, &focused, &revert);
            if (focused == otherWindow) {
                return ::testing::AssertionSuccess();
            }
        }
        if (Clock::now() - started > Millis(3000)) {
            return ::testing::AssertionFailure() << "our own window never got the focus";
        }
        std::this_thread::sleep_for(pollGap);
    }
}

::testing::AssertionResult GameProcess::pressUntil(const std::string& key, const std::string& what,
                                                   const ScreenTest& test, Millis timeout) {
    const ::testing::AssertionResult down = keyDown(key);
    if (!down) {
        return down;
    }
    ::testing::AssertionResult shown = waitForScreen(what, test, timeout);
    const ::testing::AssertionResult up = keyUp(key);
    if (!shown) {
        return shown << "\n  (key " << key << " was held down the whole time)";
    }
    return up;
}

::testing::AssertionResult GameProcess::tapKey(const std::string& key, Millis hold) {
    const ::testing::AssertionResult down = keyDown(key);
    if (!down) {
        return down;
    }
    std::this_thread::sleep_for(hold);
    return keyUp(key);
}

::testing::AssertionResult GameProcess::movePointer(int x, int y) {
    const ::testing::AssertionResult moved =
        runTool({"xdotool", "mousemove", "--window", std::to_string(gameWindow), std::to_string(x),
                 std::to_string(y)});
    if (!moved) {
        return moved;
    }
    const auto started = Clock::now();
    int windowX = 0, windowY = 0;
    while (true) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0;
        unsigned mask = 0;
        XQueryPointer(display, gameWindow, &root, &child, &rootX, &rootY, &windowX, &windowY,
                      &mask);
        if (windowX == x && windowY == y) {
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() - started > Millis(2000)) {
            return ::testing::AssertionFailure() << "the pointer went to (" << windowX << ", "
                                                 << windowY << "), not (" << x << ", " << y << ")";
        }
        std::this_thread::sleep_for(pollGap);
    }
}

::testing::AssertionResult GameProcess::buttonDown(int button) {
    heldButtons.insert(button);
    return runTool({"xdotool", "mousedown", std::to_string(button)});
}

::testing::AssertionResult GameProcess::buttonUp(int button) {
    heldButtons.erase(button);
    return runTool({"xdotool", "mouseup", std::to_string(button)});
}

::testing::AssertionResult GameProcess::waitForOutputLines(std::size_t lines, Millis timeout) {
    timeout *= timeScale;
    const auto started = Clock::now();
    while (true) {
        const std::string& text = output();
        const auto count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        if (count >= lines) {
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "standard output held " << count << " line(s), not " << lines << ", after "
                   << timeout.count() << " ms: \"" << text << "\"";
        }
        std::this_thread::sleep_for(pollGap);
    }
}

::testing::AssertionResult GameProcess::xdotool(const std::vector<std::string>& commands) {
    std::vector<std::string> arguments{"xdotool"};
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    return runTool(arguments);
}

Millis GameProcess::sinceFirstFrame() const {
    return std::chrono::duration_cast<Millis>(Clock::now() - firstFrameSeen);
}
