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

void noteBotPose() {
    BotPose& pose = frameRecord.bot;
    pose.x = player.x;
    pose.y = player.y;
    pose.facingRight = player.facingRight;
    pose.carrying = player.carrying;
    pose.beamsShown = damageCountdown == 0;
    pose.rising = !player.onGround && player.verticalSpeed > 0;
    pose.verticalAccel = player.verticalAccel;
    pose.moveLeftHeld = moveLeftHeld;
    pose.moveRightHeld = moveRightHeld;
    pose.bodyAlpha = playState.bodyAlpha[bodyIndex(player.facingRight, player.carrying)];
}

void drawBot(const BotPose& pose) {
    if (pose.beamsShown) {
        if (pose.rising) {
            drawSprite(jumpBeamKey(pose.verticalAccel), pose.x, pose.y);
        }
        if (pose.moveRightHeld) {
            drawSprite("move right beam", pose.x, pose.y);
        }
        if (pose.moveLeftHeld) {
            drawSprite("move left beam", pose.x, pose.y);
        }
    }
    // The body's tint is the play state's, as it stood when the pose was noted.
    const std::string body = bodyKey(pose.facingRight, pose.carrying);
    tintSprite(body, 255, pose.bodyAlpha);
    drawSprite(body, pose.x, pose.y);
}
