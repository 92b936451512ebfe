// Replays of key tables over the real game, and a one-line view of the bot's state for
// reading a run tick by tick while designing it.
#include "app/replay.h"

#include "app/script.h"
#include "common/state.h"
#include "player/player.h"
#include "world/level.h"
#include "world/play.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

using Key = sf::Keyboard::Key;

// Built once on the first call and shared by every later lookup; names match exactly, so "esc" or
// "a" is an unknown key.
static const std::map<std::string, Key>& keyNames() {
    static const std::map<std::string, Key> names = {
        {"A", Key::A},         {"D", Key::D},        {"W", Key::W},         {"S", Key::S},
        {"Space", Key::Space}, {"Left", Key::Left},  {"Right", Key::Right}, {"Up", Key::Up},
        {"Down", Key::Down},   {"Esc", Key::Escape},
    };
    return names;
}

// Gives up on the table: no events, and the reason naming the line.
static std::vector<ReplayEvent> reject(std::string* error, int lineNumber, const std::string& line,
                                       const std::string& why) {
    // The error text is optional: with a null pointer the caller only sees the empty result.
    if (error != nullptr) {
        *error = "replay line " + std::to_string(lineNumber) + " \"" + line + "\": " + why;
    }
    return {};
}

// Any bad line ends the parse at once and returns no events at all, even the ones read from
// earlier good lines.
std::vector<ReplayEvent> parseReplay(const std::string& text, std::string* error) {
    if (error != nullptr) {
        error->clear();
    }
    std::vector<ReplayEvent> events;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    int lastTick = -1;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Without a '#' the find gives npos and substr keeps the whole line.
        const std::string content = line.substr(0, line.find('#'));
        std::istringstream words(content);
        std::string first;
        if (!(words >> first)) {
            continue; // blank or comment only
        }
        char* end = nullptr;
        const long tick = std::strtol(first.c_str(), &end, 10);
        // The whole first word must be digits: "12x" leaves end at 'x' and "-3" is below zero, so
        // both are rejected.
        if (*end != '\0' || tick < 0) {
            return reject(error, lineNumber, line, "expected a tick number first");
        }
        // Increasing ticks keep the table readable as a timeline and catch pasted-over lines.
        if (tick <= lastTick) {
            return reject(error, lineNumber, line, "ticks must increase");
        }
        lastTick = static_cast<int>(tick);
        std::string token;
        int tokens = 0;
        while (words >> token) {
            ReplayEvent event;
            event.tick = lastTick;
            std::string name = token;
            // A bare "+" or "-" leaves an empty name, which is then reported as unknown key "".
            if (token[0] == '+' || token[0] == '-') {
                event.kind = token[0] == '+' ? ReplayEvent::Press : ReplayEvent::Release;
                name = token.substr(1);
            } else {
                event.kind = ReplayEvent::Tap;
            }
            const auto found = keyNames().find(name);
            if (found == keyNames().end()) {
                return reject(error, lineNumber, line, "unknown key \"" + name + "\"");
            }
            event.key = found->second;
            events.push_back(event);
            ++tokens;
        }
        if (tokens == 0) {
            return reject(error, lineNumber, line, "a tick without events");
        }
    }
    return events;
}

// KELVANE_REPLAY_TRACE: unset = quiet, "1" = every tick, "FROM:TO" = that range of ticks.
static bool traceWanted(int tick) {
    // Read again on every tick, so the setting is not cached between ticks.
    const char* setting = std::getenv("KELVANE_REPLAY_TRACE");
    if (setting == nullptr || *setting == '\0') {
        return false;
    }
    int from = 0;
    int to = 0;
    // "5:9" traces ticks 5 to 9 inclusive; any other non-empty value, "1" or even "0", traces
    // every tick.
    if (std::sscanf(setting, "%d:%d", &from, &to) == 2) {
        return tick >= from && tick <= to;
    }
    return true;
}

ReplayOutcome runReplay(const std::vector<ReplayEvent>& events, int maxTicks,
                        const std::function<bool()>& until,
                        const std::function<void(int)>& afterTick) {
    ReplayOutcome outcome;
    std::size_t next = 0;
    for (int t = 0; t < maxTicks; ++t) {
        // Events are taken in order and never revisited, which relies on parseReplay's increasing
        // ticks; events at or past maxTicks are never sent.
        for (; next < events.size() && events[next].tick == t; ++next) {
            const ReplayEvent& event = events[next];
            // A Tap passes both tests, so its key goes down and comes up before the same tick;
            // Press only presses and Release only releases.
            if (event.kind != ReplayEvent::Release) {
                pressKey(event.key);
            }
            if (event.kind != ReplayEvent::Press) {
                releaseKey(event.key);
            }
        }
        tick();
        // Set before the checks below, so a stop by `until` still counts the tick that triggered
        // it.
        outcome.ticks = t + 1;
        if (traceWanted(t)) {
            printBotState(std::cerr, t);
        }
        if (afterTick) {
            afterTick(t);
        }
        // `until` is asked only after afterTick has seen the tick.
        if (until && until()) {
            outcome.stopped = true;
            break;
        }
    }
    return outcome;
}

std::string describeBotState(int tick) {
    const double levelX = player.x - scrollX;
    // The closest ball whose row the bot's two rows cover, by horizontal gap between boxes.
    double nearestGap = 1e9;
    double nearestX = 0;
    for (const SpikeBall& ball : spikeBalls) {
        // The ball's box is 30 high and the bot's two rows 60; a ball entirely above or below them
        // is ignored.
        if (ball.y + 30 <= player.y || ball.y >= player.y + 60) {
            continue;
        }
        // Positive when the 30-wide boxes are apart, negative when they overlap: levelX 100 and
        // ball.x 150 give max(150 - 130, 100 - 180) = 20.
        const double gap = std::max(ball.x - (levelX + 30), levelX - (ball.x + 30));
        // Compared by size, so an overlapping ball at gap -5 beats one 20 away.
        if (std::abs(gap) < std::abs(nearestGap)) {
            nearestGap = gap;
            nearestX = ball.x;
        }
    }
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << "t=" << tick << " x=" << levelX
        << " col=" << static_cast<int>(std::floor(levelX / 30)) << " y=" << player.y
        << (player.onGround ? " ground" : " air") << " vy=" << player.verticalSpeed
        << " speed=" << player.speed << (player.facingRight ? " >" : " <")
        << (player.carrying ? " carrying" : "") << " scroll=" << scrollX
        << " keys=" << (moveLeftHeld ? "A" : "") << (moveRightHeld ? "D" : "")
        << (jumpHeld ? "W" : "") << (actionRequested ? "_" : "");
    // The 1e9 start value survives only when no ball shares the bot's rows, and then no ball is
    // printed.
    if (nearestGap < 1e9) {
        out << " ball@" << nearestX << " gap=" << nearestGap;
    }
    if (damageCountdown != 0) {
        out << " DAMAGED";
    }
    if (levelWon) {
        out << " WON";
    }
    return out.str();
}

void printBotState(std::ostream& out, int tick) {
    out << describeBotState(tick) << '\n';
}
