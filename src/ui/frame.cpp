// The per-tick frame. The play step always runs all three stages, paused or not:
// each of them looks at the pause itself and then only draws.
#include "ui/frame.h"

#include "common/state.h"
#include "player/carry.h"
#include "player/movement.h"
#include "ui/edit/edit_draw.h"
#include "ui/edit/editor.h"
#include "ui/ghost.h"
#include "ui/notice.h"
#include "ui/screens.h"
#include "world/play.h"
#include "world/play_state.h"

#include <iostream>

// The play step, and the win or pause screen over it.
static void playStep() {
    playFrame();
    updatePlayer();
    handlePlayerAction();
    // Over the bot, once the tick has moved the view: the ghost stands where the view puts it.
    drawGhost();
    countPlayTick();
    if (levelWon && !paused) {
        drawWinScreen();
    }
    if (paused) {
        drawPauseScreen();
    }
}

void runFrame() {
    // The editor's window shows the editor, or a test-play with the editor's bar beneath it.
    if (editorOpen && !testPlaying) {
        editTick();
        drawEditor();
        return;
    }
    if (onTitleScreen) {
        drawTitleScreen();
    } else {
        playStep();
    }
    drawNotices();
    sayGoalTime(std::cerr);
    if (editorOpen) {
        drawTestPlayBar();
    }
}
