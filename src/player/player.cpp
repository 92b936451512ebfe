// The bot's record, its pictures and its reset.
// The reset leaves the world alone: resetLevel puts a carried block back home.
#include "player/player.h"

#include "common/state.h"
#include "resources/textures.h"
#include "world/level.h"

#include <string>

Player& player = playState.player;

const char* const bodyKeys[4] = {"player left", "player right", "player left block",
                                 "player right block"};

int bodyIndex(bool facingRight, bool carrying) {
    // Facing gives 0 or 1 and a load adds 2, so facing right with a block is 1 + 2 = 3, "player
    // right block".
    return (facingRight ? 1 : 0) + (carrying ? 2 : 0);
}

void setBodyAlpha(std::uint8_t alpha) {
    for (std::uint8_t& bodyAlpha : playState.bodyAlpha) {
        bodyAlpha = alpha;
    }
}

void loadPlayerTextures() {
    for (const char* key : bodyKeys) {
        loadTexture(key, assetPath(std::string(key) + ".png"));
    }
    // Four bodies, these five beams and the two move beams make the eleven pictures, each loaded
    // from its key plus ".png".
    for (int i = 1; i <= 5; ++i) {
        const std::string key = "jump beam " + std::to_string(i);
        loadTexture(key, assetPath(key + ".png"));
    }
    loadTexture("move left beam", assetPath("move left beam.png"));
    loadTexture("move right beam", assetPath("move right beam.png"));
    // The reset comes last, so the bot starts at its start position, fully opaque.
    resetPlayer();
}

void resetPlayer() {
    player.resetPending = false;
    setBodyAlpha(255);
    player.pickupTimeMs = 0;
    // The held inputs are cleared with the bot, so no move, jump, fast fall or action carries into
    // the fresh start.
    moveLeftHeld = false;
    moveRightHeld = false;
    jumpHeld = false;
    fallFastHeld = false;
    actionRequested = false;
    player.x = playerStartX;
    player.y = playerStartY;
    player.stillTicks = 0;
    player.carrying = false;
    player.onGround = true;
    player.facingRight = true;
    // Speed and its step return to the starting momentum.
    player.speed = startSpeed;
    player.speedStep = startSpeedStep;
    player.speedStepGrowth = 0.01;
}
