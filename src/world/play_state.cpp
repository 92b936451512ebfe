// The play state the world's parts and the bot share, the play clock, and the one test of
// what shows in the window.
#include "world/play_state.h"

#include "common/state.h"
#include "world/level.h"

std::atomic<bool> levelWon{false};
int damageCountdown = 0;
bool scrollReturned = false;
int scrollReturnSpeed = 0;
bool cullOffscreen = true;
int playTicks = 0;
int playDamages = 0;

// A damage lasts many ticks: it counts on the first.
static bool damagedLastTick = false;

void startPlayClock() {
    playTicks = 0;
    playDamages = 0;
    damagedLastTick = false;
}

void countPlayTick() {
    const bool damaged = damageCountdown != 0;
    if (damaged && !damagedLastTick && !levelWon) {
        ++playDamages;
    }
    damagedLastTick = damaged;
    if (!paused && !levelWon) {
        ++playTicks;
    }
}

bool tileShows(double screenX) {
    // Judged on the float the picture is drawn at; a tile ending at 0 or starting at the
    // window's width covers no pixel.
    const float x = static_cast<float>(screenX);
    return !cullOffscreen || (x + tileSize > 0 && x < windowWidth);
}
