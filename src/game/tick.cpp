// The tick, stage by stage in the order the game has always run them, its old draw points
// noted in the frame record; the one place that says what a paused tick runs (nothing moves,
// but a spike ball's touch, the goal test and a due restart still do).
#include "game/tick.h"

#include "game/notices.h"
#include "game/title_demo.h"
#include "player/carry.h"
#include "player/damage.h"
#include "player/drawing.h"
#include "player/movement.h"
#include "world/blocks.h"
#include "world/play.h"
#include "world/play_events.h"
#include "world/play_state.h"
#include "world/spikeballs.h"

void tickWorld() {
    // The world, drawn at the view as it stands before the bot scrolls it.
    frameRecord.worldScrollX = scrollX;
    if (!paused) {
        moveSpikeBalls();
    }
    touchSpikeBalls();
    if (!paused) {
        updateBlocks();
    }
    noteShownWorld();
    testWin();
    // A due restart ends the pause: the bot's stages look at it afresh.
    settleDamage(!paused);
}

void tickBot() {
    // The bot, drawn before the walk back and the pick-up or put-down.
    if (!paused) {
        stepPlayer();
    }
    noteBotPose();
    settlePlayer(!paused);
    handlePlayerAction();
}

static void playTick() {
    tickWorld();
    tickBot();
    frameRecord.ghostClock = playTicks;
    countPlayTick();
}

void tickGame() {
    frameRecord.titleShown = onTitleScreen;
    if (onTitleScreen) {
        stepTitleDemo();
    } else {
        playTick();
    }
    countDownNotices();
    // The goal is an event once, on the tick that ends with it reached.
    if (levelWon && !playState.wonLastTick && !onTitleScreen) {
        noteEvent(EventGoal);
    }
    playState.wonLastTick = levelWon;
    closeTickEvents();
}
