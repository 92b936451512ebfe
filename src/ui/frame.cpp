// The frame: which tick runs, and the picture drawn from it: the title screen, or the play
// field with the win screen (won, not paused) or the pause screen (paused) over it.
#include "ui/frame.h"

#include "common/state.h"
#include "game/tick.h"
#include "ui/edit/edit_draw.h"
#include "ui/edit/editor.h"
#include "ui/notice.h"
#include "ui/play_draw.h"
#include "ui/screens.h"
#include "world/play_state.h"

#include <iostream>

// The editor's window shows the editor, or a test-play with the editor's bar beneath it.
static bool editorShown() {
    return job == Job::Edit && !testPlaying;
}

void runFrame() {
    if (editorShown()) {
        editTick();
        return;
    }
    tickGame();
    sayGoalTime(std::cerr);
}

void drawGame() {
    if (frameRecord.titleShown) {
        drawTitleScreen();
    } else {
        drawPlayField(frameRecord);
        if (levelWon && !paused) {
            drawWinScreen();
        }
        if (paused) {
            drawPauseScreen();
        }
    }
    drawNotices();
}

void drawFrame() {
    if (editorShown()) {
        drawEditor();
        return;
    }
    drawGame();
    if (job == Job::Edit) {
        drawTestPlayBar();
    }
}
