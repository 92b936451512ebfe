// The world at the view the tick drew it at: the walls and goals never move, so the view
// places them; the balls and crates stand where the tick noted them; only what shows is drawn.
#include "ui/play_draw.h"

#include "common/state.h"
#include "player/drawing.h"
#include "resources/textures.h"
#include "ui/draw.h"
#include "ui/ghost.h"
#include "world/level.h"
#include "world/lookup.h"

#include <cmath>

static void drawBackground(int view) {
    // Two copies a window's width apart follow the scroll, so a picture as wide as the
    // window repeats seamlessly.
    const int r = view % windowWidth;
    // A start near the level's left edge shifts the view right: a third copy covers the
    // strip left of it, which would otherwise keep the title screen's old pixels.
    if (r > 0) {
        drawSprite("background", r - windowWidth, 0);
    }
    drawSprite("background", r, 0);
    drawSprite("background", r + windowWidth, 0);
}

static void drawWalls(int view) {
    if (!cullOffscreen) {
        for (const WallTile& wall : walls) {
            drawSprite("wall", view + wall.x, wall.y);
        }
        return;
    }
    // Row by row through the grid's columns in view: the list's scan order, restricted
    // to the walls that show. A column either side absorbs the rounding of the bounds.
    const long first = static_cast<long>(std::floor(double(-tileSize - view) / tileSize)) - 1;
    const long last = static_cast<long>(std::ceil(double(windowWidth - view) / tileSize)) + 1;
    for (long row = 0; row < levelRows; ++row) {
        for (long column = first; column <= last; ++column) {
            const double x = double(tileSize * column);
            if (wallTileAt(column, row) && tileShows(view + x)) {
                drawSprite("wall", view + x, double(tileSize * row));
            }
        }
    }
}

static void drawPlaces(const char* key, const std::vector<ShownPlace>& places) {
    for (const ShownPlace& place : places) {
        drawSprite(key, place.x, place.y);
    }
}

static void drawGoals(int view) {
    drawColor = sf::Color(0, 255, 0, 170);
    for (const GoalTile& goal : goalTiles) {
        const int x = static_cast<int>(goal.x + view);
        if (tileShows(x)) {
            fillRect(x, static_cast<int>(goal.y), goal.width, goal.height);
        }
    }
}

static void drawDamagePanel() {
    drawColor = sf::Color(100, 100, 100, 220);
    fillRect(490, 50, 220, 50);
    drawColor = sf::Color(0, 0, 0, 255);
    drawOutline(490, 50, 220.0f, 50.0f);

    Label message("Bot Damaged!", 0, 0);
    message.color = sf::Color(255, 0, 0, 255);
    message.alignment = AlignCenter;
    message.drawAt(600, 55);
}

void drawWorld(const FrameRecord& frame) {
    drawBackground(frame.worldScrollX);
    drawWalls(frame.worldScrollX);
    drawPlaces("enemy", frame.ballsShown);
    drawPlaces("block", frame.cratesShown);
    drawGoals(frame.worldScrollX);
    if (frame.damagePanel) {
        drawDamagePanel();
    }
}

void drawPlayField(const FrameRecord& frame) {
    drawWorld(frame);
    drawBot(frame.bot);
    // Over the bot, once the tick has moved the view: the ghost stands where the view puts it.
    drawGhost(frame.ghostClock);
}
