// The title screen's demo scene: a fixed script in which the bot carries two blocks
// to the left and walks into a spike ball, looping for as long as the title shows.
#pragma once

#include <atomic>
#include <cstdint>

// Current step of the script, 0 to 5.
extern std::atomic<int> demoState;
// x of the bot's sprites.
extern std::atomic<int> demoX;
// y of the bot's sprites; the script never changes it.
extern std::atomic<int> demoY;
// A pause at a turning point is running.
extern std::atomic<bool> demoWaiting;
// Clock time in milliseconds at which the pause began.
extern std::atomic<std::int32_t> demoWaitStart;
// The script was put back to its start and has not drawn since: its pictures still carry
// whatever tint play left on them (the click action runs on the mouse thread, which
// leaves the pictures to the main thread).
extern std::atomic<bool> demoRestarted;

// A pause at a turning point lasts until strictly more than this many milliseconds passed.
constexpr std::int32_t demoPauseMs = 500;

// Puts the script back to its first step with the bot off the left edge.
void resetDemo();
// Advances the script by one tick and draws the scene.
void drawTitleDemo();
