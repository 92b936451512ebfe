// The application shell: the window, the clock, the font, the screen and input flags,
// start-up, and the main loop with its fixed tick. Everything the player sees and
// does passes through here first.
#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>
#include <atomic>
#include <cstdint>
#include <mutex>

// The one window, 1200 x 660, titled "Kelvane"; never cleared, each frame paints over the last.
extern sf::RenderWindow window;
// The one font of every text; empty until start-up loads it.
extern sf::Font uiFont;
// Started at program start and never restarted; every time stamp is its elapsed milliseconds.
extern sf::Clock gameClock;

// The title screen is shown (no play runs).
extern std::atomic<bool> onTitleScreen;
// Play is paused: the world and the bot only draw.
extern std::atomic<bool> paused;
// The window has been asked to close; the mouse thread stops on it.
extern std::atomic<bool> quitRequested;
// A left key (A or Left) was down at the last key event and has not been released since.
extern bool moveLeftHeld;
// A right key (D or Right) was down at the last key event and has not been released since.
extern bool moveRightHeld;
// A jump was asked for; the bot clears it when it lands or is damaged.
extern bool jumpHeld;
// A fast fall was asked for; the bot clears it in the tick that uses it.
extern bool fallFastHeld;
// Space was pressed in play; the pick-up/put-down step clears it.
extern bool actionRequested;
// The scheduler's stamp: the slot of the last tick, in clock milliseconds.
extern std::int32_t lastTickMs;
// When Escape last toggled the pause, in clock milliseconds.
extern std::int32_t lastPauseToggleMs;
// Held by the main thread while it handles events and runs ticks, and by the mouse
// thread while it runs the click action, so a return to the menu lands as one unit.
extern std::mutex gameMutex;

// A tick falls due this many milliseconds after the stamp...
constexpr std::int32_t tickDueMs = 33;
// ...and each tick moves the stamp on by this much.
constexpr std::int32_t tickSlotMs = 34;
// A backlog older than this is dropped instead of worked off.
constexpr std::int32_t backlogDropMs = 3000;
// At most this many ticks run back to back in one pass; the rest of a longer backlog is
// dropped, so a machine too slow for the tick runs the game slower instead of freezing.
constexpr int maxTicksPerPass = 8;
// Escape toggles the pause at most once in this many milliseconds (strictly more must pass).
constexpr std::int32_t pauseGuardMs = 500;

void setWindowIcon(const std::string& path);
// Loads everything, sets the start values and starts the mouse thread.
void startUp();
// Runs until the window is closed; stops the mouse thread before the window closes.
void runMainLoop();

// One event of the window's queue.
void handleEvent(const sf::Event& event);
// The key-press rules: every rule asks the keyboard for its own keys.
void handleKeyPressed();
// The key-release rules for the two move flags.
void handleKeyReleased();
// Clears the move flags and pauses play while the window lacks the focus.
void checkFocus();
// The tick scheduler; returns whether the pass goes on to display the window.
bool runDueTicks();
