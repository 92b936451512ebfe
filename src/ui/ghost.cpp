// The ghost's poses and its drawing: the body picture the bot had, at the level place it had,
// through the drawing seam with the ghost's see-through tint.
#include "ui/ghost.h"

#include "common/render.h"
#include "common/state.h"
#include "player/drawing.h"
#include "player/player.h"
#include "ui/draw.h"
#include "world/level.h"
#include "world/play_state.h"

#include <algorithm>
#include <string>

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

void drawGhost(int clock) {
    if (ghostPoses.empty() || onTitleScreen) {
        return;
    }
    const std::size_t index = std::min(static_cast<std::size_t>(clock), ghostPoses.size() - 1);
    const GhostPose& pose = ghostPoses[index];
    DrawItem item;
    item.kind = DrawPicture;
    item.key = bodyKey(pose.facingRight, pose.carrying);
    item.x = static_cast<float>(pose.levelX + scrollX);
    item.y = static_cast<float>(pose.y);
    item.color = sf::Color(255, 255, 255, ghostAlpha);
    draw(item);
}

void drawGhostTraceLine(int percent) {
    drawColor = sf::Color::Black;
    fillRect(0, 0, windowWidth, windowHeight);
    Label label("Tracing the ghost's run: " + std::to_string(percent) + "%", 0, 0);
    label.text.setCharacterSize(25);
    label.color = sf::Color::White;
    label.alignment = AlignCenter;
    label.drawAt(windowWidth / 2, windowHeight / 2 - 15);
}
