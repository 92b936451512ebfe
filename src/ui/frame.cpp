// The per-tick frame. The play step always runs all three stages, paused or not:
// each of them looks at the pause itself and then only draws.
#include "ui/frame.h"

#include "common/state.h"
#include "player/carry.h"
#include "player/movement.h"
#include "ui/screens.h"
#include "world/play.h"
#include "world/play_state.h"

void runFrame() {
    if (onTitleScreen) {
        drawTitleScreen();
        return;
    }
    playFrame();
    updatePlayer();
    handlePlayerAction();
    if (levelWon && !paused) {
        drawWinScreen();
    }
    if (paused) {
        drawPauseScreen();
    }
}
