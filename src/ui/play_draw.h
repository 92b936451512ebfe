// The play field's picture, drawn from what the tick noted: background, walls, spike balls,
// crates, goal squares, the damage panel, the bot, and the ghost over it.
#pragma once

#include "world/play_state.h"

// Draws the world of the frame record, back to front: background, walls, spike balls, crates,
// goal squares, and the damage panel.
void drawWorld(const FrameRecord& frame);
// Draws the world, then the bot and the ghost.
void drawPlayField(const FrameRecord& frame);
