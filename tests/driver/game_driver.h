// Drives the real game binary from outside, as a player's desktop does: starts it in a
// scratch folder of its own, finds its window on the X server, presses keys and buttons
// through XTEST, reads its pixels, sends the close request and collects how it ended. The
// end-to-end tests, the installed game's test, the soak and the bench all drive it so.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

// Xlib stays out of this header: its macros (None, Bool, Status...) clash with GoogleTest's.
struct _XDisplay;

namespace driver {

using Millis = std::chrono::milliseconds;
using WindowId = unsigned long;

// One pixel of the window; -1 in every channel when it could not be read.
struct Pixel {
    int r = 0, g = 0, b = 0;
};
bool isBlack(Pixel p);

struct WindowSize {
    int width = 0, height = 0;
};

// Where the window's drawing area lies on the screen.
struct WindowPlace {
    int x = 0, y = 0;
};

// The whole window: four bytes a pixel (red, green, blue, 255), row after row; empty when
// the window could not be read.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// One game program and all the driver made for it. Its end lets go of keys and buttons
// still down, stops the game if it still runs (SIGTERM, SIGKILL 2 s later) and removes its
// scratch folder, however the driving program got there; the fields are there to be read.
struct Game {
    pid_t pid = -1;
    // Reaped: `status` holds its wait status.
    bool ended = false;
    int status = 0;
    // The scratch folder: its working folder unless launched elsewhere, and its ".stderr".
    std::string folder;
    std::string errorFile;
    int outputPipe = -1;
    // Standard output as read so far (readOutput).
    std::string output;
    _XDisplay* display = nullptr;
    // The game's window once found; 0 before.
    WindowId window = 0;
    // Top-level windows that existed before the game started: never the game's.
    std::set<WindowId> earlierWindows;
    // A window of the driver's own, mapped by focusElsewhere.
    WindowId otherWindow = 0;
    // The X server's record of changes to the game's window (watchUpdates), its first
    // event number, and the changes it has reported.
    unsigned long damage = 0;
    int damageEvents = 0;
    int updates = 0;
    // Keys (X key codes) and buttons still down.
    std::set<unsigned> heldKeys;
    std::set<unsigned> heldButtons;

    Game() = default;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();
};

// A fresh folder "kelvane-<tag>-XXXXXX" under the temporary directory the environment names
// (TMPDIR), so that parallel runs and sandboxes keep theirs apart.
bool makeScratchFolder(const std::string& tag, std::string& folder, std::string& why);
// The game's scratch folder; one Game starts one game, so a second call fails.
bool makeScratch(Game& game, const std::string& tag, std::string& why);
// Copies assets/ and "level editor/" from the `source` folder into `folder`. Version
// control keeps no empty folder, so a missing "level editor" is made empty.
bool copyGameData(const std::string& source, const std::string& folder, std::string& why);

struct Launch {
    // A path, or a name looked up in PATH.
    std::string program;
    std::vector<std::string> arguments;
    // "NAME=value" replaces or joins the driving program's own variable; "NAME" alone
    // leaves it out.
    std::vector<std::string> environment;
    // The working folder; the scratch folder when empty.
    std::string folder;
};
// Starts the program (makeScratch first) with its standard output on a pipe and its
// standard error in the scratch folder's ".stderr", where it never fills a pipe. The game
// dies with the driving program even when that is killed and no destructor runs.
bool launch(Game& game, const Launch& plan, std::string& why);

// Whether the game still runs; one that ended is reaped, its status kept.
bool running(Game& game);
// Reads what the game has written to standard output since the last read.
const std::string& readOutput(Game& game);
// Everything the game has written to standard error so far.
std::string readErrors(const Game& game);
// Waits up to `timeout` for the game to end, reading its output meanwhile; its wait status
// is then in game.status.
bool waitForExit(Game& game, Millis timeout, std::string& why);
// "exited with code 1", "was killed by signal 11 (Segmentation fault)".
std::string describeStatus(int status);
// SIGSTOP: every thread of the game holds still until letGo; false when it ended instead.
bool holdStill(Game& game);
void letGo(Game& game);
// What the end of a Game does, done now.
void stop(Game& game);

// Waits until a viewable top-level window of this game exists: titled "Kelvane", or
// "NAME.png - Kelvane" (with a star after the name while edits are unsaved) for the editor.
bool findWindow(Game& game, Millis timeout, std::string& why);
// The window's title as the window system has it; "" when it cannot be read.
std::string windowTitle(const Game& game);
// Waits until the window shows a first frame: anything but the blank window.
bool waitForFirstFrame(Game& game, Millis timeout, std::string& why);
WindowSize windowSize(const Game& game);
WindowPlace windowPlace(const Game& game);
Pixel pixel(const Game& game, int x, int y);
Screenshot capture(const Game& game);
// What a title bar's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW.
void requestClose(Game& game);
// Another program's hand on the game's window: destroys it, or closes the game's whole
// connection to the X server as xkill does (XKillClient).
bool destroyWindow(Game& game, std::string& why);
bool killClient(Game& game, std::string& why);
// Lets go of keys and buttons still down and closes the driver's connection to the X
// server: before that server is stopped, whose loss would end the driving program.
void closeDisplay(Game& game);

// Gives the window the keyboard focus (no window manager runs to do it) and waits until
// it has it.
bool focusWindow(Game& game, std::string& why);
// Maps a small window of the driver's own beside the game's and gives that the focus, as
// a player does who clicks into another program.
bool focusElsewhere(Game& game, std::string& why);

// Counts the changes to the window's contents from now on, as the X server's DAMAGE
// extension reports them: every picture the game displays is at least one. Starting again
// sets the count to 0.
bool watchUpdates(Game& game, std::string& why);
// The changes reported since watchUpdates, once the server has sent all it has.
int updatesSeen(Game& game);
// Maps a window of the driver's own over the whole game window and takes it away again, as
// another program's window does that is put on top and closed: the X server keeps nothing of
// what it hid, and the game must draw it again.
bool coverAndUncover(Game& game, std::string& why);

// Real key events through XTEST, so that the game's keyboard-state queries see them too.
// Keys by their X names, as xdotool takes them: "space", "Escape", "a", "Left", "F11".
bool keyDown(Game& game, const std::string& key, std::string& why);
bool keyUp(Game& game, const std::string& key, std::string& why);
// Down, held for `hold`, up.
bool tapKey(Game& game, const std::string& key, Millis hold, std::string& why);
// Mouse buttons by X number: 1 left, 3 right.
bool buttonDown(Game& game, int button, std::string& why);
bool buttonUp(Game& game, int button, std::string& why);
// Moves the real pointer to window position (x, y) and checks that it got there.
bool movePointer(Game& game, int x, int y, std::string& why);

} // namespace driver
