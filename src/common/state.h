// The state every layer shares: the program's job, the pointer record, the clock, the window's
// size and the window once one is shown, and the locks of what the mouse thread shares.
// Nothing here draws or reads a device; the play state is world/play_state.h.
#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// What the program was asked to do. The command line's plan (app/command_line.h) chooses it
// once, before anything starts, and nothing changes it while the program runs; what combines
// with a job is a plain flag of its own (a level set, test-play, a ghost, the timer).
// Whether a run is being recorded or played at this moment is not the job's to say: that
// changes while the game runs, so it stays run state (runMode, app/input/door.h).
enum class Job { Play, Record, Replay, Verify, Check, Preview, Edit, Help, Version };
// The program's one job; Play until the plan says otherwise.
extern Job job;

// The window's drawing area, in pixels; the level is exactly this tall.
constexpr int windowWidth = 1200;
constexpr int windowHeight = 660;
// The height of the picture the window shows, in the same pixels: the level's, or taller in
// the editor, whose bar lies beneath the level.
extern int shownHeight;

// A tick's slot: the scheduler runs one tick per 34 clock milliseconds on average, and a
// run's clock moves on by this much a tick.
constexpr std::int32_t tickSlotMs = 34;

// The one window, never cleared; null until main creates it, and only when one is shown
// (runs that check, preview or verify a level open no display).
extern std::unique_ptr<sf::RenderWindow> window;
// The folder of the game's pictures and font: "assets" beside the game, or the install's.
extern std::string assetsFolder;
// The path of one file in assetsFolder.
std::string assetPath(const std::string& name);
// The Kelvane folder, which holds the player's "level editor" folder, as the win screen
// shows it ("~" for the home folder, shortened to fit); set at start-up.
extern std::string kelvaneFolder;
// The one font of every text; empty until start-up loads it.
extern sf::Font uiFont;
// Started at program start and never restarted; every time stamp is its elapsed milliseconds.
extern sf::Clock gameClock;

// The window has been asked to close; the mouse thread stops on it.
extern std::atomic<bool> quitRequested;
// Held while the window is made again (full screen and back), and by the reads of its
// focus and pointer, which the mouse thread makes.
extern std::mutex windowMutex;
// Held by the main thread while a tick's count and line go to a recording, and for good by
// the end the game makes when its display goes away, which finishes the recording from
// whichever thread Xlib told: the end line never lands inside a tick's line.
extern std::mutex recordingMutex;

// The pointer as the mouse thread last recorded it. Every field is read and written
// whole from both threads; the screens read x, y and outside for hover, and the recorder
// for a run's pointer. A click is decided at the pointer its poll saw, not from here.
struct MouseState {
    // The left button was down at the last poll.
    std::atomic<bool> leftDown{false};
    // The right button was down at the last poll.
    std::atomic<bool> rightDown{false};
    // Pointer x in window pixels, last value recorded inside the window's inner area.
    std::atomic<std::int32_t> x{0};
    // Pointer y in window pixels, last value recorded inside the window's inner area.
    std::atomic<std::int32_t> y{0};
    // A button (left or right) was down at the last poll.
    std::atomic<bool> buttonLatched{false};
    // The pointer was outside the inner area the last time its position was examined.
    std::atomic<bool> outside{false};

    // Writes "Mouse: ", x, a tab, y and a newline to standard output, and flushes.
    void printPosition() const;
};

// The one record of the pointer: the mouse thread writes it, and a played run's pointer.
extern MouseState mouseState;
