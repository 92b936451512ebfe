// The key rules: what a key press or release does to the shared flags, given the rule keys
// down as the event's source read them; the focus rule; the pause of an unplugged pad.
// They run only from the input door.
#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <cstdint>
#include <vector>

// Escape toggles the pause at most once in this many milliseconds (strictly more must pass).
constexpr std::int32_t pauseGuardMs = 500;

// When Escape last toggled the pause, in clock milliseconds.
extern std::int32_t lastPauseToggleMs;
// The keys the key rules ask about, in the order a run file lists them.
extern const std::vector<sf::Keyboard::Key> ruleKeys;

// The key-press rules. `held` are the rule keys down when the event arrived; the pressed
// key counts as down too (a key tapped faster than a frame is up again by then).
void handleKeyPressed(sf::Keyboard::Key pressed, const std::vector<sf::Keyboard::Key>& held);
// The key-release rules for the two move flags.
void handleKeyReleased(sf::Keyboard::Key released, const std::vector<sf::Keyboard::Key>& held);
// Whether losing the focus now changes anything (a move flag set, or play running).
bool focusLossMatters();
// The window lacks the focus: the move flags let go and play pauses.
void loseFocus();
// The pause of a pad unplugged in play.
void pauseForLostPad();
