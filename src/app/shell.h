// The application shell: start-up, the main loop with its fixed tick, and the key
// rules that turn window events into the shared flags. It sits on top of the game
// and is the one layer that calls across all the others.
#pragma once

#include <SFML/Window/Event.hpp>
#include <cstdint>
#include <vector>

// The scheduler's stamp: the slot of the last tick, in clock milliseconds.
extern std::int32_t lastTickMs;
// When Escape last toggled the pause, in clock milliseconds.
extern std::int32_t lastPauseToggleMs;

// A tick falls due this many milliseconds after the stamp...
constexpr std::int32_t tickDueMs = 33;
// ...and each tick moves the stamp on by this much.
constexpr std::int32_t tickSlotMs = 34;
// A backlog older than this is dropped instead of worked off.
constexpr std::int32_t backlogDropMs = 3000;
// At most this many ticks run back to back in one pass; the rest of a longer backlog is
// dropped, so a machine too slow for the tick runs the game slower instead of freezing.
constexpr int maxTicksPerPass = 8;
// A pass stops running ticks once it has spent this long on them and reads the window's
// events first; the burst goes on in the next pass.
constexpr std::int32_t burstPassMs = 100;
// A pass with no tick due rests this long at most (and never past the next slot), so the
// loop neither spins nor lets input wait noticeably.
constexpr std::int32_t restMs = 2;
// Escape toggles the pause at most once in this many milliseconds (strictly more must pass).
constexpr std::int32_t pauseGuardMs = 500;

// Loads everything, sets the start values and starts the mouse thread.
void startUp();
// Runs until the window is closed; stops the mouse thread before the window closes.
void runMainLoop();

// One event of the window's queue.
void handleEvent(const sf::Event& event);
// The keys the key rules ask about, in the order a run file lists them.
extern const std::vector<sf::Keyboard::Key> ruleKeys;

// The key-press rules: every rule asks the keyboard for its own keys, and counts the
// pressed key itself as down. A recorded run keeps the keys they saw.
void handleKeyPressed(sf::Keyboard::Key pressed);
// The key-release rules for the two move flags; `released` names the key in a recording.
void handleKeyReleased(sf::Keyboard::Key released = sf::Keyboard::Unknown);
// Clears the move flags and pauses play while the window lacks the focus.
void checkFocus();
// The tick scheduler; returns whether the pass goes on to display the window.
bool runDueTicks();
// Sleeps a pass with no tick due for up to restMs, never past the next tick's slot.
void restBetweenPasses();
