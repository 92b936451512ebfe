// The bot's picture: its pose noted by the tick, then drawn from it, thruster beams first,
// then the body for its facing and load.
#pragma once

#include "world/play_state.h"

#include <string>

// The jump-beam picture for a vertical acceleration.
std::string jumpBeamKey(double verticalAccel);
// The body picture for the bot's facing and load.
std::string bodyKey(bool facingRight, bool carrying);
// Notes the bot as it stands now in the frame record: place, facing, load, beams and tint.
void noteBotPose();
// The beams only while undamaged (also while paused): the jump beam while rising, and a move
// beam for each held move key; then the body, half-transparent while the bot is damaged.
void drawBot(const BotPose& pose);
