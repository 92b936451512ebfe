// The bot's record, its pictures and its reset.
// The reset leaves the world alone: resetLevel puts a carried block back home.
#include "player/player.h"

#include "common/state.h"
#include "resources/textures.h"
#include "world/level.h"

#include <string>

Player player;

const char* const bodyKeys[4] = {"player left", "player right", "player left block",
                                 "player right block"};

void loadPlayerTextures() {
    for (const char* key : bodyKeys) {
        loadTexture(key, assetPath(std::string(key) + ".png"));
    }
    for (int i = 1; i <= 5; ++i) {
        const std::string key = "jump beam " + std::to_string(i);
        loadTexture(key, assetPath(key + ".png"));
    }
    loadTexture("move left beam", assetPath("move left beam.png"));
    loadTexture("move right beam", assetPath("move right beam.png"));
    resetPlayer();
}

void resetPlayer() {
    player.resetPending = false;
    for (const char* key : bodyKeys) {
        tintSprite(key, 255, 255);
    }
    player.pickupTimeMs = 0;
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
    player.speed = startSpeed;
    player.speedStep = startSpeedStep;
    player.speedStepGrowth = 0.01;
}
