// Replays: runs the real game tick by tick from a table of key events, through the real
// key rules and the scripted clock, so a recorded run plays the same way every time.
#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// One key event, sent just before the tick with the given number (0 = the first tick run).
struct ReplayEvent {
    enum Kind { Press, Release, Tap };
    int tick = 0;
    sf::Keyboard::Key key = sf::Keyboard::Unknown;
    Kind kind = Press;
};

// Reads a replay table: one line per tick that has events, "<tick> <token> <token> ...",
// ticks in increasing order, '#' starting a comment. A token is "+K" (K goes down), "-K"
// (K comes up) or "K" (a tap: down and up before the tick, so a latched request such as a
// jump is made once and nothing stays held). K is one of A D W S Space Left Right Up Down
// Esc. A malformed line gives no events and, through `error`, the reason naming the line.
std::vector<ReplayEvent> parseReplay(const std::string& text, std::string* error = nullptr);

struct ReplayOutcome {
    int ticks = 0;        // ticks run
    bool stopped = false; // `until` held after the last of them
};

// Runs up to maxTicks ticks from the current state. Before each tick, that tick's events
// (in tick order, as parseReplay gives them) go through pressKey/releaseKey; then the
// scripted tick() runs it. Stops after the first tick after which `until` holds.
// `afterTick`, if given, sees every tick's number once it has run. With the environment
// variable KELVANE_REPLAY_TRACE set ("1": every tick, "FROM:TO": that range) each tick's
// state goes to stderr, for designing and mending runs.
ReplayOutcome runReplay(const std::vector<ReplayEvent>& events, int maxTicks,
                        const std::function<bool()>& until,
                        const std::function<void(int)>& afterTick = nullptr);

// One line about the bot and what threatens it: level position, ground, speed, carrying,
// damage, and the nearest spike ball in the bot's rows. For reading runs, not for asserting.
std::string describeBotState(int tick);
void printBotState(std::ostream& out, int tick);
