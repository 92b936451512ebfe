// The run file: a run of the game as lines of text a person can read and edit, one line
// per tick that something from outside reached. Recordings, the shipped level's solution
// and the tests' hand-written runs are all read and written here.
#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One thing from outside that reached the game just before or during a tick. Kept small:
// a run holds up to maxRunItems of them, and a played run holds them twice.
struct RunItem {
    enum Kind : std::uint8_t {
        Press,   // "+K": a key press event ran the key rules
        Release, // "-K": a key release event ran the release rules
        Tap,     // "K": a press and its release before the tick (hand-written runs)
        Clock,   // "clock=N": a reading of the clock by the rules, in milliseconds
        Blur,    // "blur": the window had lost the focus; movement let go, play paused
        Pointer, // "pointer=X,Y" or "pointer=outside": where the pointer was recorded
        Click,   // "click=X,Y": a click on a button that acted, with the pointer there
        PadLost, // "padlost": the gamepad in use was unplugged; play paused
    };
    int tick = 0;
    // Clock: the reading.
    std::int32_t clock = 0;
    // Pointer, Click: game pixels.
    int x = 0;
    int y = 0;
    // Press, Release, Tap: the key; Unknown for a key the rules do not use ("Other").
    sf::Keyboard::Key key = sf::Keyboard::Unknown;
    // Press, Release: the keys down as the rules saw them (keyBits), when...
    std::uint16_t held = 0;
    Kind kind = Press;
    // ...they were written.
    bool heldWritten = false;
    // Pointer: whether it had left the window instead of being at x, y.
    bool outside = false;
};

// How a run ended: how many ticks ran, the tick in which the goal was first reached, and
// how many times the bot was damaged before it (or in the whole run, without a goal).
struct RunEnd {
    int ticks = 0;
    int goalTick = -1; // -1: the goal was not reached
    int damages = 0;
};

struct GameRun {
    std::string levelName; // the level's file name when it was recorded, or ""
    bool checksumWritten = false;
    std::uint64_t checksum = 0; // the level's tiles (levelChecksum) when it was recorded
    std::vector<RunItem> items; // in tick order, as written
    bool endWritten = false;
    RunEnd end;
};

// The most a run file may hold: a day of play records in far less, and anything larger is
// refused before it is read.
constexpr long long maxRunFileBytes = 64LL * 1024 * 1024;

// The last tick a run may name: 24 hours of 34 ms ticks. Past it no run was ever played,
// and under it every count of a run's ticks or milliseconds fits an int with room to spare.
constexpr int maxRunTick = 2541176;

// The most items a run may hold: at 28 bytes each, a run read and played (held twice) stays
// under a quarter of a gigabyte, and ten hours of busy recorded play fit.
constexpr int maxRunItems = 4000000;

// Reads the run file at path, a regular file of at most maxRunFileBytes; false with a message that
// names the file (and the line).
bool readRunFile(const std::string& path, GameRun& run, std::string& error);
// Reads a run file's text. False on the first malformed line, with `error` naming its number and
// saying what is wrong there; `run` is then incomplete.
bool parseRun(std::string_view text, GameRun& run, std::string& error);

// The pieces a recording writes: the header lines, one tick's line, and the end line.
std::string runHeaderText(const std::string& levelName, std::uint64_t checksum);
std::string runLineText(int tick, const std::vector<RunItem>& items);
std::string runEndText(const RunEnd& end);
// The keys down that a press or release records, as one bit for each key the run file
// names (A D W S Space Left Right Up Down Esc, in that order); Other has none.
std::uint16_t keyBits(const std::vector<sf::Keyboard::Key>& keys);
// The keys of those bits, in the run file's order.
std::vector<sf::Keyboard::Key> keysOfBits(std::uint16_t bits);
// A checksum as a run file writes it: 16 hexadecimal digits.
std::string checksumText(std::uint64_t checksum);
