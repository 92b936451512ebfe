// The input door: everything the game takes from outside (key events with the keys held,
// the gamepad's presses, the focus, the mouse thread's polls, a run's pointer and clicks,
// the editor's mouse events, and every reading of the clock by the rules) arrives as one
// Input and passes through enterInput. The live devices, a run being played and a test script only
// fill Inputs; the door runs the rule each one calls for, and keeps it for the recorder.
#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <atomic>
#include <cstdint>
#include <vector>

enum RunMode { NoRun, RecordingRun, PlayingRun };

// Whether a run is being recorded or played back at this moment; the mouse thread reads it
// too, so it is an atomic. It is run state, not the job (common/state.h): it changes while
// the game runs, as a watched replay hands the game over at its end or to a key and a
// recording stops when its file fails or a run's limit is reached, and the game plays on.
extern std::atomic<RunMode> runMode;

// One thing from outside. Fields a kind does not use keep their defaults.
struct Input {
    enum Kind {
        KeyPress,   // a key press event: key, and the rule keys down then (held)
        KeyRelease, // a key release event; key Unknown when none is named (a pad let go)
        Clock,      // a reading of the clock by the rules: ms
        Focus,      // the window's focus as the loop found it: focused
        PadLost,    // the gamepad in use was unplugged
        Pointer,    // where the pointer is, in game pixels (x, y), or outside
        Click,      // a click that acts, with the pointer at (x, y)
        LeftPress,  // the window reported a left press, kept for the next mouse poll
        MousePoll,  // one poll of the mouse thread: focused, the pointer (x, y), left, right
        HeldClick,  // the click a poll left waiting, served by the main loop, at the poll's (x, y)
        // The editor's own mouse, from the window's events, at (x, y) in picture pixels:
        ButtonPress,   // a button went down: button, and shift
        ButtonRelease, // a button came up: button
        PointerMove,   // the pointer moved to (x, y)
        PointerLeft,   // the pointer left the window
        Wheel,         // the wheel turned by `notches` (up or left positive)
        // While a replay plays in the window the same button and move events work its
        // time bar, and:
        ViewerKey, // a key the replay's viewer pressed that controls it: key
    };
    Kind kind = KeyPress;
    sf::Keyboard::Key key = sf::Keyboard::Unknown;
    std::vector<sf::Keyboard::Key> held;
    std::int32_t ms = 0;
    bool focused = true;
    int x = 0;
    int y = 0;
    bool outside = false;
    bool left = false;
    bool right = false;
    bool control = false; // KeyPress: a Control key was down (the editor's shortcuts)
    bool shift = false;   // KeyPress and ButtonPress: a Shift key was down
    sf::Mouse::Button button = sf::Mouse::Left;
    float notches = 0;
};

// What has passed the door since the recorder last wrote a tick's line, in order, kept
// only while a run is recorded (as the run file writes it: a blur only when it changed
// something, a click only when it acted). Touched by the main thread only.
extern std::vector<Input> inputTape;

// The one door: runs the rule `input` calls for, and keeps it on the tape while recording.
// While a run plays, the mouse thread's polls and their clicks are left out: the run's
// pointer stands in, and the window's buttons and moves go to the replay's controls, never to
// the game. A mouse poll, on the mouse thread, only records the pointer, prints its line and
// leaves its click waiting; nothing of the game is read or written there.
void enterInput(const Input& input);
// The main loop's pass, on the main thread: the click a poll left waiting, if any, enters
// the door and is decided now, at the pointer that poll saw.
void serveHeldClick();
