// The bot's pictures are drawn unscaled at its box corner; each picture places its
// body or flame relative to that corner.
#include "player/drawing.h"

#include "common/state.h"
#include "player/player.h"
#include "resources/textures.h"

std::string jumpBeamKey(double verticalAccel) {
    if (verticalAccel > 1.5) {
        return "jump beam 1";
    }
    if (verticalAccel > 0) {
        return "jump beam 2";
    }
    if (verticalAccel > -1.7) {
        return "jump beam 3";
    }
    if (verticalAccel > -3.5) {
        return "jump beam 4";
    }
    return "jump beam 5";
}

std::string bodyKey(bool facingRight, bool carrying) {
    if (facingRight) {
        return carrying ? "player right block" : "player right";
    }
    return carrying ? "player left block" : "player left";
}

void drawBeams() {
    if (!player.onGround && player.verticalSpeed > 0) {
        drawSprite(jumpBeamKey(player.verticalAccel), player.x, player.y);
    }
    if (moveRightHeld) {
        drawSprite("move right beam", player.x, player.y);
    }
    if (moveLeftHeld) {
        drawSprite("move left beam", player.x, player.y);
    }
}

void drawBody() {
    drawSprite(bodyKey(player.facingRight, player.carrying), player.x, player.y);
}
