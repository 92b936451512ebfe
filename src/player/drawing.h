// Drawing the bot: thruster beams first, then the body for its facing and load.
#pragma once

#include <string>

// The jump-beam picture for a vertical acceleration.
std::string jumpBeamKey(double verticalAccel);
// The body picture for the bot's facing and load.
std::string bodyKey(bool facingRight, bool carrying);
// The jump beam while rising, and a move beam for each held move key.
void drawBeams();
// The body, half-transparent while the bot is damaged.
void drawBody();
