// The ghost's poses and its drawing: the body picture the bot had, at the level place it had,
// through the drawing seam with the ghost's see-through tint.
#include "ui/ghost.h"

#include "common/render.h"
#include "common/state.h"
#include "player/drawing.h"
#include "player/player.h"
#include "world/level.h"
#include "world/play_state.h"

#include <algorithm>

std::vector<GhostPose> ghostPoses;

void keepGhostPose(int playTick, bool carryingDrawn) {
    if (playTick <= 0) {
        return;
    }
    GhostPose pose;
    pose.levelX = player.x - scrollX;
    pose.y = player.y;
    pose.facingRight = player.facingRight;
    pose.carrying = carryingDrawn;
    // A restart counts from 1 again: what came after it in the run is gone.
    ghostPoses.resize(static_cast<std::size_t>(playTick - 1));
    ghostPoses.push_back(pose);
}

void drawGhost() {
    if (ghostPoses.empty() || onTitleScreen) {
        return;
    }
    const std::size_t index = std::min(static_cast<std::size_t>(playTicks), ghostPoses.size() - 1);
    const GhostPose& pose = ghostPoses[index];
    DrawItem item;
    item.kind = DrawPicture;
    item.key = bodyKey(pose.facingRight, pose.carrying);
    item.x = static_cast<float>(pose.levelX + scrollX);
    item.y = static_cast<float>(pose.y);
    item.color = sf::Color(255, 255, 255, ghostAlpha);
    draw(item);
}
