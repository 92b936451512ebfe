// The play state the world's parts and the bot share, and the one test of what shows in
// the window.
#include "world/play_state.h"

#include "common/state.h"
#include "world/level.h"

std::atomic<bool> levelWon{false};
int damageCountdown = 0;
bool scrollReturned = false;
int scrollReturnSpeed = 0;
bool cullOffscreen = true;

bool tileShows(double screenX) {
    // Judged on the float the picture is drawn at; a tile ending at 0 or starting at the
    // window's width covers no pixel.
    const float x = static_cast<float>(screenX);
    return !cullOffscreen || (x + tileSize > 0 && x < windowWidth);
}
