// The game as a child process (fork and exec, its output on a pipe, its end polled) and its
// window through Xlib: found by title among the windows it made, read back as pixels, given
// the focus and the close request; keys, buttons and pointer moves go through XTEST.
#include "driver/game_driver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace driver {

namespace {

// Pause between polls in giveFocus, findWindow, waitForFirstFrame and movePointer.
const Millis pollGap(10);
// How often a wait for the game's end looks: the bench times the close request with it.
const Millis exitPollGap(1);
// How long stop waits after SIGTERM before it sends SIGKILL.
const Millis stopGrace(2000);
// Upper bound on giveFocus's retries before it reports failure.
const Millis focusTimeout(3000);
// Upper bound on movePointer's wait for the server to report the pointer at the requested place.
const Millis pointerTimeout(2000);
// The main window's exact title; editorTitleEnd below is built from it.
const std::string gameTitle = "Kelvane";
// The editor's window is titled after its file: "NAME.png - Kelvane", "NAME.png* - Kelvane".
const std::string editorTitleEnd = " - " + gameTitle;

// True for the exact gameTitle, or for a title strictly longer than " - " plus gameTitle that ends
// with it. A title equal to the bare suffix fails the size test.
bool isGameTitle(const std::string& title) {
    return title == gameTitle || (title.size() > editorTitleEnd.size() &&
                                  title.compare(title.size() - editorTitleEnd.size(),
                                                editorTitleEnd.size(), editorTitleEnd) == 0);
}

// Returns an empty string when the window has no name or cannot be read; findWindow treats empty
// as "skip". The name is allocated by Xlib, so it is copied, then freed with XFree.
std::string titleOf(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return "";
    }
    const std::string title = name;
    XFree(name);
    return title;
}

// Windows of other programs, and the game's own in a crash, may vanish between two
// requests; such errors are not the driver's.
int ignoreXErrors(Display*, XErrorEvent*) {
    // Once installed, this handler replaces Xlib's default one, which would print the error and
    // end the process. Failed requests then return their failure values, such as a null image or a
    // zero status, and each caller checks for them.
    return 0;
}

// Formats a span for failure messages only, e.g. 3000 gives "3000 ms".
std::string milliseconds(Millis span) {
    return std::to_string(span.count()) + " ms";
}

// Used only in messages. It reports the driving program's DISPLAY, even when launch opened another
// one taken from the plan's environment.
std::string displayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? name : "(DISPLAY unset)";
}

// Shared precondition for the calls that act on the found window: it needs an open display and a
// window from findWindow. It fills `why` and returns false otherwise.
bool haveWindow(const Game& game, std::string& why) {
    if (game.display == nullptr) {
        why = "cannot open the X display " + displayName();
        return false;
    }
    if (game.window == 0) {
        why = "the game's window has not been found";
        return false;
    }
    return true;
}

// Asked on every key, button and pointer call; the answer is not cached.
bool haveXTest(const Game& game, std::string& why) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (game.display == nullptr) {
        why = "cannot open the X display " + displayName();
        return false;
    }
    if (!XTestQueryExtension(game.display, &event, &error, &major, &minor)) {
        why = "the X server lacks the XTEST extension";
        return false;
    }
    return true;
}

// Lists only the root's direct children. On a failed query the result is empty; a returned list is
// freed either way.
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

// The window's _NET_WM_PID, or -1 when it has none (SFML sets none without a window manager).
long windowPid(Display* display, Window window) {
    // With only_if_exists False, the atom is created if the server lacks it, so the property
    // lookup always has an atom.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Asks for one item of type CARDINAL. Xlib returns format-32 items as an array of long, which
    // is why the data is read through a long pointer and not a 32-bit type.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// IsViewable needs the window and all its ancestors mapped. Unreadable attributes, e.g. from a
// window already gone, count as not viewable.
bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Scales the bits under `mask` to 0..255. For a 16-bit red mask 0xf800: shift is 11 and full is
// 31, so red bits 31 give 255 and red bits 16 give 16*255/31 = 131. A zero mask gives 0.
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

// The driving program's environment with `changes` laid over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    // Changes that contain '=' come first. A change without '=' is not added, but it still matches
    // the inherited variable of that exact name, so "DISPLAY" alone removes DISPLAY from the
    // child's environment.
    std::vector<std::string> variables;
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) {
            variables.push_back(change);
        }
    }
    // Each inherited entry is kept unless some change names it. The inherited name is the text
    // before its first '='.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        const bool changed =
            std::any_of(changes.begin(), changes.end(), [&](const std::string& change) {
                return change.compare(0, change.find('='), name) == 0;
            });
        if (!changed) {
            variables.push_back(variable);
        }
    }
    return variables;
}

// The DISPLAY that `changes` give the game; empty when they leave the driving program's.
std::string displayGiven(const std::vector<std::string>& changes) {
    // The first change that starts with "DISPLAY=" decides the result; later ones are ignored.
    const std::string prefix = "DISPLAY=";
    for (const std::string& change : changes) {
        if (change.compare(0, prefix.size(), prefix) == 0) {
            return change.substr(prefix.size());
        }
    }
    return "";
}

// The pointers point into the strings' own buffers, so `strings` must outlive them and must not
// grow. The trailing null ends the list, as exec requires.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Sets the focus until the server says `window` has it: a window just mapped refuses it.
bool giveFocus(Display* display, Window window) {
    // The deadline is checked only after an attempt, so at least one attempt is always made.
    const auto until = Clock::now() + focusTimeout;
    while (true) {
        if (viewable(display, window)) {
            // The focus is requested only once the window is viewable. XSync then makes the server
            // process the request before XGetInputFocus reads the result back.
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(display, &focused, &revert);
            if (focused == window) {
                return true;
            }
        }
        if (Clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(pollGap);
    }
}

// `key` is a keysym name as Xlib spells it. A name Xlib does not know, or a keysym with no keycode
// on the server's current keyboard map, yields code 0 and a failure.
bool keyCode(const Game& game, const std::string& key, KeyCode& code, std::string& why) {
    if (!haveXTest(game, why)) {
        return false;
    }
    const KeySym symbol = XStringToKeysym(key.c_str());
    code = symbol == NoSymbol ? 0 : XKeysymToKeycode(game.display, symbol);
    if (code == 0) {
        why = "no key on the X server's keyboard sends \"" + key + "\"";
        return false;
    }
    return true;
}

// A successful press or release updates heldKeys, which releaseHeldInput later uses to lift any
// key still down. A key refused by XTEST leaves the set unchanged.
bool sendKey(Game& game, const std::string& key, bool down, std::string& why) {
    KeyCode code = 0;
    if (!keyCode(game, key, code, why)) {
        return false;
    }
    if (!XTestFakeKeyEvent(game.display, code, down, CurrentTime)) {
        why = "XTEST refused key " + key;
        return false;
    }
    // Waits until the server has processed the fake event, so the press has happened when this
    // returns.
    XSync(game.display, False);
    if (down) {
        game.heldKeys.insert(code);
    } else {
        game.heldKeys.erase(code);
    }
    return true;
}

// The button number is passed to XTEST unchecked. The held set is kept as in sendKey.
bool sendButton(Game& game, int button, bool down, std::string& why) {
    if (!haveXTest(game, why)) {
        return false;
    }
    if (!XTestFakeButtonEvent(game.display, static_cast<unsigned>(button), down, CurrentTime)) {
        why = "XTEST refused button " + std::to_string(button);
        return false;
    }
    XSync(game.display, False);
    if (down) {
        game.heldButtons.insert(static_cast<unsigned>(button));
    } else {
        game.heldButtons.erase(static_cast<unsigned>(button));
    }
    return true;
}

// So that no later game, or test, inherits a key held down.
void releaseHeldInput(Game& game) {
    // Without a display nothing is sent, and the held sets are left as they are.
    if (game.display == nullptr) {
        return;
    }
    // A release is sent for every recorded key and button; XTEST's answers are not checked here.
    for (unsigned code : game.heldKeys) {
        XTestFakeKeyEvent(game.display, code, False, CurrentTime);
    }
    for (unsigned button : game.heldButtons) {
        XTestFakeButtonEvent(game.display, button, False, CurrentTime);
    }
    XSync(game.display, False);
    game.heldKeys.clear();
    game.heldButtons.clear();
}

} // namespace

// Destroying a Game stops its process, closes its display and removes its scratch folder.
Game::~Game() {
    stop(*this);
}

// Only true zeros count. The {-1,-1,-1} that pixel returns on failure is not black, so callers
// test r >= 0 first.
bool isBlack(Pixel p) {
    return p.r == 0 && p.g == 0 && p.b == 0;
}

// mkdtemp replaces the trailing XXXXXX in place and creates the directory with mode 0700. The
// edited pattern is then the folder's path.
bool makeScratchFolder(const std::string& tag, std::string& folder, std::string& why) {
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error) {
        why = "no temporary directory for a scratch folder: " + error.message();
        return false;
    }
    std::string pattern = (temp / ("kelvane-" + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        why = "cannot make a scratch folder under " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    folder = pattern;
    return true;
}

bool makeScratch(Game& game, const std::string& tag, std::string& why) {
    // A second game would leave the first one's folder behind.
    if (!game.folder.empty() || game.pid > 0) {
        why = "this Game has started a game already";
        return false;
    }
    return makeScratchFolder(tag, game.folder, why);
}

// assets/ is required. "level editor" is copied when the source has one; otherwise an empty one is
// made, so the game always finds the folder. The same error_code carries the result of whichever
// of the two calls ran.
bool copyGameData(const std::string& source, const std::string& folder, std::string& why) {
    std::error_code error;
    fs::copy(fs::path(source) / "assets", fs::path(folder) / "assets", fs::copy_options::recursive,
             error);
    if (error) {
        why = "cannot copy assets/: " + error.message();
        return false;
    }
    if (fs::exists(fs::path(source) / "level editor")) {
        fs::copy(fs::path(source) / "level editor", fs::path(folder) / "level editor",
                 fs::copy_options::recursive, error);
    } else {
        fs::create_directory(fs::path(folder) / "level editor", error);
    }
    if (error) {
        why = "cannot copy \"level editor\"/: " + error.message();
        return false;
    }
    return true;
}

bool launch(Game& game, const Launch& plan, std::string& why) {
    // makeScratch must come first, and launch succeeds once per Game.
    if (game.folder.empty() || game.pid > 0) {
        why = game.pid > 0 ? "this Game has started a game already"
                           : "no scratch folder (makeScratch)";
        return false;
    }
    // The display is opened on the first launch and kept until closeDisplay. The error handler is
    // process-wide and is set before the connection is opened.
    if (game.display == nullptr) {
        XSetErrorHandler(ignoreXErrors);
        // The display the game is given, else the driving program's. Without a display the
        // game can still be run; only its window cannot be reached.
        const std::string given = displayGiven(plan.environment);
        game.display = XOpenDisplay(given.empty() ? nullptr : given.c_str());
    }
    if (game.display != nullptr) {
        // Windows that exist before the fork are recorded so findWindow never takes one of them,
        // even if it carries the game's title.
        for (Window existing : topLevelWindows(game.display)) {
            game.earlierWindows.insert(existing);
        }
    }
    // Everything the child needs is made before the fork.
    std::vector<std::string> variables = environmentWith(plan.environment);
    std::vector<char*> envp = pointersTo(variables);
    std::vector<std::string> words{plan.program};
    words.insert(words.end(), plan.arguments.begin(), plan.arguments.end());
    std::vector<char*> argv = pointersTo(words);
    // The game runs in the plan's folder when one is given, otherwise in the scratch folder.
    const std::string workFolder = plan.folder.empty() ? game.folder : plan.folder;
    // stderr goes to a file in the scratch folder, not to a pipe, so it can never fill up and
    // block the game; stop deletes the file with the folder.
    game.errorFile = (fs::path(game.folder) / ".stderr").string();
    int fds[2];
    // Both ends are close-on-exec. The child's dup2 copy on stdout loses that flag and survives
    // exec, and the game does not inherit the read end or the spare write end.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // The driving pid is taken before the fork. If it has already died when the child arms
    // PR_SET_PDEATHSIG, getppid differs and the child exits instead of running unwatched.
    const pid_t driving = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != driving ||
            chdir(workFolder.c_str()) != 0 || dup2(fds[1], STDOUT_FILENO) < 0) {
            _exit(126);
        }
        const int errors =
            open(game.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) {
            _exit(126);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent closes its write end so that reads see end-of-file once the game closes stdout.
    // It is closed before the fork check, so a failed fork leaks neither end.
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        why = std::string("cannot fork: ") + std::strerror(errno);
        return false;
    }
    game.pid = child;
    game.outputPipe = fds[0];
    // Non-blocking, so readOutput returns when nothing is waiting instead of stalling the driver.
    fcntl(game.outputPipe, F_SETFL, fcntl(game.outputPipe, F_GETFL) | O_NONBLOCK);
    return true;
}

// Polls without blocking, retrying on EINTR. When the child has ended, its status is stored once
// and `ended` stays set. A waitpid error, e.g. after someone else reaped it, returns false but
// leaves `ended` false.
bool running(Game& game) {
    if (game.pid <= 0 || game.ended) {
        return false;
    }
    int status = 0;
    pid_t got = 0;
    do {
        got = waitpid(game.pid, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == game.pid) {
        game.ended = true;
        game.status = status;
    }
    return got == 0;
}

// Reads until the pipe is empty (EAGAIN) or at end-of-file, then returns all output gathered so
// far, not only the new part.
const std::string& readOutput(Game& game) {
    char buffer[4096];
    while (game.outputPipe >= 0) {
        const ssize_t got = read(game.outputPipe, buffer, sizeof buffer);
        if (got > 0) {
            game.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return game.output;
}

// The whole stderr file as text; empty when the file is missing or unreadable.
std::string readErrors(const Game& game) {
    std::ifstream file(game.errorFile);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Succeeds only when this Game itself collected the exit status. The deadline is checked after
// each running() poll, so an exit noticed at the deadline still counts.
bool waitForExit(Game& game, Millis timeout, std::string& why) {
    if (game.pid <= 0) {
        why = "the game was never started";
        return false;
    }
    const auto until = Clock::now() + timeout;
    // Its output is read meanwhile: a full pipe would hold the game up.
    while (running(game)) {
        readOutput(game);
        if (Clock::now() > until) {
            why = "the game was still running after " + milliseconds(timeout);
            return false;
        }
        std::this_thread::sleep_for(exitPollGap);
    }
    // One last drain catches output written just before the game ended.
    readOutput(game);
    if (!game.ended) {
        why = "the game's end was collected by someone else: how it ended is not known";
        return false;
    }
    return true;
}

// Example: a status from SIGKILL gives "was killed by signal 9 (" followed by strsignal's text and
// ")".
std::string describeStatus(int status) {
    if (WIFEXITED(status)) {
        return "exited with code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }
    return "ended with status " + std::to_string(status);
}

// Sends SIGSTOP, then waits with WUNTRACED until the child reports a stop. If the child ended
// instead, that end is recorded like in running(). A stopped child still counts as running, since
// running() does not ask for stops.
bool holdStill(Game& game) {
    if (!running(game)) {
        return false;
    }
    kill(game.pid, SIGSTOP);
    int status = 0;
    pid_t got = 0;
    do {
        got = waitpid(game.pid, &status, WUNTRACED);
    } while (got < 0 && errno == EINTR);
    if (got == game.pid && !WIFSTOPPED(status)) {
        game.ended = true;
        game.status = status;
    }
    return got == game.pid && WIFSTOPPED(status);
}

// Resumes a child stopped by holdStill; does nothing when none was started or it has ended.
void letGo(Game& game) {
    if (game.pid > 0 && !game.ended) {
        kill(game.pid, SIGCONT);
    }
}

void stop(Game& game) {
    // Held keys are released first, while the display is still open.
    releaseHeldInput(game);
    if (running(game)) {
        // A game held still must go on to hear the request to end.
        kill(game.pid, SIGCONT);
        kill(game.pid, SIGTERM);
        std::string ignored;
        if (!waitForExit(game, stopGrace, ignored)) {
            // After the grace period the child is killed and reaped with a blocking wait, so no
            // zombie is left and `status` is filled.
            kill(game.pid, SIGKILL);
            while (waitpid(game.pid, &game.status, 0) < 0 && errno == EINTR) {
            }
            game.ended = true;
        }
    }
    if (game.outputPipe >= 0) {
        close(game.outputPipe);
        game.outputPipe = -1;
    }
    // The display is closed before the folder is removed.
    closeDisplay(game);
    if (!game.folder.empty()) {
        std::error_code ignored;
        fs::remove_all(game.folder, ignored);
    }
}

// The window is cleared first, so any failure leaves it 0 and later window calls report it
// missing.
bool findWindow(Game& game, Millis timeout, std::string& why) {
    game.window = 0;
    if (game.display == nullptr) {
        why = "cannot open the X display " + displayName();
        return false;
    }
    const auto until = Clock::now() + timeout;
    while (true) {
        std::string seen;
        for (Window candidate : topLevelWindows(game.display)) {
            // Windows recorded at launch are skipped without fetching their titles, so they never
            // appear in `seen` either.
            const std::string title = game.earlierWindows.count(candidate) > 0
                                          ? std::string()
                                          : titleOf(game.display, candidate);
            if (title.empty()) {
                continue;
            }
            seen += " \"" + title + "\"";
            // Other programs open windows with the same title on this display; the library
            // sets no _NET_WM_PID without a window manager, so that check is a bonus.
            const long owner = windowPid(game.display, candidate);
            // A window needs a matching title, a pid that is absent or the game's own, and a
            // viewable state. An invisible window with the right title is passed over and looked
            // at again on the next round.
            if (isGameTitle(title) && (owner < 0 || owner == game.pid) &&
                viewable(game.display, candidate)) {
                game.window = candidate;
                return true;
            }
        }
        // The game's state is checked after each scan, so a window already up is taken even if the
        // game exits in the same round.
        if (!running(game)) {
            why = game.ended
                      ? "the game " + describeStatus(game.status) + " before its window appeared"
                      : "the game is not running";
            return false;
        }
        if (Clock::now() > until) {
            why = "no viewable window titled \"" + gameTitle + "\" within " +
                  milliseconds(timeout) +
                  "; titled windows seen:" + (seen.empty() ? " none" : seen);
            return false;
        }
        std::this_thread::sleep_for(pollGap);
    }
}

// Samples a grid: y = 110, 330, 550 and x = 100, 350, 600, 850, 1100, 15 points in all. The first
// readable non-black one ends the wait.
bool waitForFirstFrame(Game& game, Millis timeout, std::string& why) {
    if (!haveWindow(game, why)) {
        return false;
    }
    const auto until = Clock::now() + timeout;
    while (true) {
        // A fresh window is all black; any frame of the game paints its background.
        for (int y = 110; y < 660; y += 220) {
            for (int x = 100; x < 1200; x += 250) {
                const Pixel p = pixel(game, x, y);
                // Points outside the window, or otherwise unreadable, give r = -1 and are skipped.
                if (p.r >= 0 && !isBlack(p)) {
                    return true;
                }
            }
        }
        if (!running(game)) {
            why = game.ended ? "the game " + describeStatus(game.status) + " before its first frame"
                             : "the game is not running";
            return false;
        }
        if (Clock::now() > until) {
            why = "the window was still blank after " + milliseconds(timeout);
            return false;
        }
        std::this_thread::sleep_for(pollGap);
    }
}

std::string windowTitle(const Game& game) {
    return game.display == nullptr || game.window == 0 ? "" : titleOf(game.display, game.window);
}

// A value-initialized WindowSize when there is no display, no window, or the attributes cannot be
// read.
WindowSize windowSize(const Game& game) {
    XWindowAttributes attributes;
    if (game.display == nullptr || game.window == 0 ||
        !XGetWindowAttributes(game.display, game.window, &attributes)) {
        return {};
    }
    return {attributes.width, attributes.height};
}

// The window's top-left corner in root coordinates, or {-1, -1} when it cannot be translated.
WindowPlace windowPlace(const Game& game) {
    Window child = 0;
    int x = -1;
    int y = -1;
    if (game.display == nullptr || game.window == 0 ||
        !XTranslateCoordinates(game.display, game.window, DefaultRootWindow(game.display), 0, 0, &x,
                               &y, &child)) {
        return {-1, -1};
    }
    return {x, y};
}

// One 1x1 XGetImage round trip per call. A point outside the window makes the server refuse, and
// the null image gives {-1, -1, -1}.
Pixel pixel(const Game& game, int x, int y) {
    if (game.display == nullptr || game.window == 0) {
        return {-1, -1, -1};
    }
    XImage* image = XGetImage(game.display, game.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {-1, -1, -1};
    }
    const unsigned long value = XGetPixel(image, 0, 0);
    const Pixel p{channel(value, image->red_mask), channel(value, image->green_mask),
                  channel(value, image->blue_mask)};
    XDestroyImage(image);
    return p;
}

// Needs an open display: the screen is read from it before any check. It returns an empty
// Screenshot when the window is missing or nothing of it is on screen.
Screenshot capture(const Game& game) {
    Screenshot shot;
    WindowSize size = windowSize(game);
    // A window larger than the screen (a large --scale with no window manager) is read as
    // far as the screen shows it: the X server has no pixels for the rest.
    const WindowPlace place = windowPlace(game);
    const Screen* screen = DefaultScreenOfDisplay(game.display);
    // Example: on a 1920-wide screen, a 1280-wide window at x = 1000 is cut to min(1280, 1920 -
    // 1000) = 920. A window at a negative x counts as being at 0.
    size.width = std::min(size.width, WidthOfScreen(screen) - std::max(0, place.x));
    size.height = std::min(size.height, HeightOfScreen(screen) - std::max(0, place.y));
    if (size.width <= 0 || size.height <= 0) {
        return shot;
    }
    XImage* image = XGetImage(game.display, game.window, 0, 0, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return shot;
    }
    shot.width = size.width;
    shot.height = size.height;
    // Four bytes per pixel, row by row: red, green, blue, alpha.
    shot.rgba.resize(static_cast<std::size_t>(size.width) * size.height * 4);
    // The usual 24-bit layout is read directly; anything else pixel by pixel.
    const bool directLayout = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                              image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                              image->blue_mask == 0xff;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            unsigned char* out = &shot.rgba[(static_cast<std::size_t>(y) * size.width + x) * 4];
            if (directLayout) {
                const auto* in = reinterpret_cast<const unsigned char*>(
                    image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + x * 4);
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            } else {
                const unsigned long value = XGetPixel(image, x, y);
                out[0] = static_cast<unsigned char>(channel(value, image->red_mask));
                out[1] = static_cast<unsigned char>(channel(value, image->green_mask));
                out[2] = static_cast<unsigned char>(channel(value, image->blue_mask));
            }
            // Alpha is always opaque.
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return shot;
}

// Sends the WM_DELETE_WINDOW protocol message a window manager would send. With an empty event
// mask and no propagation, the X server delivers it to the client that created the window.
void requestClose(Game& game) {
    if (game.display == nullptr || game.window == 0) {
        return;
    }
    // No window manager runs under Xvfb, so the driver plays its part.
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = game.window;
    event.xclient.message_type = XInternAtom(game.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(game.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(game.display, game.window, False, NoEventMask, &event);
    // Only flushed, not synced, so this returns without waiting for the game to react; waitForExit
    // can time the end.
    XFlush(game.display);
}

// Destroys the game's window from the driver's connection, without the game asking for it.
bool destroyWindow(Game& game, std::string& why) {
    if (!haveWindow(game, why)) {
        return false;
    }
    XDestroyWindow(game.display, game.window);
    XSync(game.display, False);
    return true;
}

// XKillClient closes the X connection of the client that owns the window, i.e. the game's.
bool killClient(Game& game, std::string& why) {
    if (!haveWindow(game, why)) {
        return false;
    }
    XKillClient(game.display, game.window);
    XSync(game.display, False);
    return true;
}

// The DAMAGE extension is queried and a damage object created once per display; later calls reuse
// it. Pending events are drained and the counter set to 0, so counting starts now.
bool watchUpdates(Game& game, std::string& why) {
    if (!haveWindow(game, why)) {
        return false;
    }
    Display* display = game.display;
    if (game.damage == 0) {
        int errorBase = 0;
        if (!XDamageQueryExtension(display, &game.damageEvents, &errorBase)) {
            why = "the X server has no DAMAGE extension";
            return false;
        }
        // With raw rectangles every damaged area sends its own event, so the count grows with
        // events, not with frames.
        game.damage = XDamageCreate(display, game.window, XDamageReportRawRectangles);
    }
    updatesSeen(game);
    game.updates = 0;
    return true;
}

// XSync brings every event the server has sent into the queue, then each damage event is removed
// and counted. The total is cumulative since watchUpdates.
int updatesSeen(Game& game) {
    if (game.display == nullptr || game.damage == 0) {
        return 0;
    }
    XSync(game.display, False);
    XEvent event;
    while (XCheckTypedEvent(game.display, game.damageEvents + XDamageNotify, &event)) {
        ++game.updates;
    }
    return game.updates;
}

// Places a white override-redirect window over the game's window for 100 ms, then destroys it. The
// game's area is covered and uncovered without a window manager taking part.
bool coverAndUncover(Game& game, std::string& why) {
    if (!haveWindow(game, why)) {
        return false;
    }
    Display* display = game.display;
    const WindowPlace place = windowPlace(game);
    const WindowSize size = windowSize(game);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(
        display, DefaultRootWindow(display), place.x, place.y, static_cast<unsigned>(size.width),
        static_cast<unsigned>(size.height), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(Millis(100));
    XDestroyWindow(display, cover);
    XSync(display, False);
    return true;
}

// Input is released, and the damage object and the focus window are destroyed, before the
// connection closes. Afterwards window and otherWindow are 0, so window calls report nothing
// found. earlierWindows is kept.
void closeDisplay(Game& game) {
    if (game.display == nullptr) {
        return;
    }
    releaseHeldInput(game);
    if (game.damage != 0) {
        XDamageDestroy(game.display, game.damage);
        game.damage = 0;
    }
    if (game.otherWindow != 0) {
        XDestroyWindow(game.display, game.otherWindow);
    }
    XCloseDisplay(game.display);
    game.display = nullptr;
    game.window = 0;
    game.otherWindow = 0;
}

// Retries until the server reports the focus on the game's window, within focusTimeout.
bool focusWindow(Game& game, std::string& why) {
    if (!haveWindow(game, why)) {
        return false;
    }
    if (!giveFocus(game.display, game.window)) {
        why = "the game's window never got the focus";
        return false;
    }
    return true;
}

bool focusElsewhere(Game& game, std::string& why) {
    if (!haveWindow(game, why)) {
        return false;
    }
    Display* display = game.display;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    // The 10x10 focus window is made once per display and reused by later calls; closeDisplay
    // destroys it.
    if (game.otherWindow == 0) {
        // Beside the game's window, so it hides none of the pixels the tests read.
        const WindowPlace place = windowPlace(game);
        const WindowSize size = windowSize(game);
        // It goes 20 pixels in from the bottom-right corner, unless that point lies left of and
        // above the game window's far corner. Example: a 1920x1080 screen gives (1900, 1060); a
        // 1280x720 window at (0, 0) ends at x = 1280, so the corner is used.
        int x = DisplayWidth(display, screen) - 20, y = DisplayHeight(display, screen) - 20;
        if (x < place.x + size.width && y < place.y + size.height) {
            x = 0;
            y = 0;
        }
        game.otherWindow = XCreateSimpleWindow(display, root, x, y, 10, 10, 0, 0, 0);
        XStoreName(display, game.otherWindow, "another program");
        XMapWindow(display, game.otherWindow);
        XSync(display, False);
    }
    if (!giveFocus(display, game.otherWindow)) {
        why = "the driver's own window never got the focus";
        return false;
    }
    return true;
}

bool keyDown(Game& game, const std::string& key, std::string& why) {
    return sendKey(game, key, true, why);
}

bool keyUp(Game& game, const std::string& key, std::string& why) {
    return sendKey(game, key, false, why);
}

// The key stays down for `hold`. If the release fails, it stays in heldKeys and stop releases it.
bool tapKey(Game& game, const std::string& key, Millis hold, std::string& why) {
    if (!keyDown(game, key, why)) {
        return false;
    }
    std::this_thread::sleep_for(hold);
    return keyUp(game, key, why);
}

bool buttonDown(Game& game, int button, std::string& why) {
    return sendButton(game, button, true, why);
}

bool buttonUp(Game& game, int button, std::string& why) {
    return sendButton(game, button, false, why);
}

// Converts the window coordinates to root coordinates, moves the pointer there, then polls until
// the pointer reports the requested window coordinates. It may go outside the window's area, since
// no bounds are checked.
bool movePointer(Game& game, int x, int y, std::string& why) {
    if (!haveWindow(game, why) || !haveXTest(game, why)) {
        return false;
    }
    Display* display = game.display;
    Window child = 0;
    int rootX = 0, rootY = 0;
    if (!XTranslateCoordinates(display, game.window, DefaultRootWindow(display), x, y, &rootX,
                               &rootY, &child)) {
        why = "the game's window is gone";
        return false;
    }
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
    const auto until = Clock::now() + pointerTimeout;
    while (true) {
        Window root = 0;
        int windowX = 0, windowY = 0;
        unsigned mask = 0;
        XQueryPointer(display, game.window, &root, &child, &rootX, &rootY, &windowX, &windowY,
                      &mask);
        // Compared in window coordinates. If the game's window moves meanwhile, the pointer keeps
        // its root position and this may time out.
        if (windowX == x && windowY == y) {
            return true;
        }
        if (Clock::now() > until) {
            why = "the pointer went to (" + std::to_string(windowX) + ", " +
                  std::to_string(windowY) + "), not (" + std::to_string(x) + ", " +
                  std::to_string(y) + ")";
            return false;
        }
        std::this_thread::sleep_for(pollGap);
    }
}

} // namespace driver
