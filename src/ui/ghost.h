// The ghost: a see-through copy of the bot as it moved in a run played before play began,
// drawn tick for tick from the start of play and started over with each restart; it touches
// nothing.
#pragma once

#include <vector>

// Where the run's bot was after one tick of play.
struct GhostPose {
    double levelX = 0; // the bot's left edge, in level pixels (its screen x less the scroll)
    double y = 0;
    bool facingRight = true;
    bool carrying = false;
};

// The ghost's poses by the play clock (playTicks): the one at index k shows during the tick
// that counts play's (k + 1)th. Empty without --ghost.
extern std::vector<GhostPose> ghostPoses;
// How see-through the ghost is drawn.
constexpr unsigned char ghostAlpha = 110;

// Keeps the bot's pose after a tick of play that the run counted (a restart starts over).
// `carryingDrawn` is whether the body drawn in that tick carried a crate: a pick-up or put-down
// comes after the body is drawn, so it shows from the next tick on.
void keepGhostPose(int playTick, bool carryingDrawn);
// Draws the ghost at the pose of the play clock given (the clock when the tick drew it), or its
// last one when the run ended sooner.
void drawGhost(int clock);
// The window's one line while the ghost's run is traced before play: "Tracing the ghost's
// run: 42%" on black.
void drawGhostTraceLine(int percent);
