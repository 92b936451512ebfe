// The viewer's controls of a replay in the window: which keys control it and which take
// over, its pause and speed, and the time bar along the bottom of the play picture. What
// needs the layers above (a jump, a step) is left as a request the replay's pacing serves
// before the next tick, as the editor leaves its requests to its session.
#pragma once

#include "common/state.h"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <vector>

// The speeds, slowest first, as ticks run per slot of the scheduler and slots per tick:
// 1/4, 1/2, 1, 2, 4 and 8 times.
constexpr int replaySpeedCount = 6;
constexpr int replayTicksPerSlot[replaySpeedCount] = {1, 1, 1, 2, 4, 8};
constexpr int replaySlotsPerTick[replaySpeedCount] = {4, 2, 1, 1, 1, 1};
// The speed a replay starts at: its real one.
constexpr int replayRealSpeed = 2;
// Left goes back this many ticks: five seconds of game time.
constexpr int replayBackTicks = 5000 / tickSlotMs;

// The time bar: a thin strip at the bottom of the play picture; a click a little above it
// still counts, so it need not be hit to the pixel.
constexpr int replayBarHeight = 6;
constexpr int replayBarReach = 16;

// One thing the viewer asked that the pacing serves before the next tick.
struct ReplayRequest {
    enum Kind {
        Step,  // Right while paused: one tick on
        Back,  // Left: replayBackTicks back
        Home,  // Home: the run's first tick
        ToTick // a click or drag on the time bar: `tick`
    };
    Kind kind;
    int tick;
};

// What the viewer asked since the pacing last looked, in order: each goes on from where
// the one before it went.
extern std::vector<ReplayRequest> replayRequests;
// The viewer has paused the replay: no tick runs until Space or a jump or step.
extern bool replayPaused;
// Index into the speeds.
extern int replaySpeed;
// The pause or the speed changed since the replay's picture was last shown: the next slot
// shows the mark again, on the picture of the tick shown, with no tick run.
extern bool replayMarkChanged;
// The last tick of the run replayed (the right end of the bar); -1 for a run with none.
extern int replayLastTick;
// The left button went down on the bar and has not come up: the pointer's moves jump too.
extern bool replayBarHeld;

// A replay begins in the window: real speed, playing, nothing asked.
void resetReplayControls(int lastTick);
// Whether a key controls the replay (Space, the arrows, Home, F11) rather than take over.
bool replayKeyControls(sf::Keyboard::Key key);
// A controlling key's press (F11 is the window's, and left to it).
void replayKeyPressed(sf::Keyboard::Key key);
// The window's mouse, in picture pixels: the bar's press, drag and release.
void replayButtonPressed(sf::Mouse::Button button, int x, int y);
void replayButtonReleased(sf::Mouse::Button button);
void replayPointerMoved(int x, int y);
// The tick a click on the bar at picture x goes to.
int replayBarTickAt(int x);
// The speed as the mark shows it ("" at the real speed), or "paused".
const char* replaySpeedText();
// The bar, with the part played up to `shownTick` filled.
void drawReplayBar(int shownTick);
