// The bot: its record in the play state, its eleven pictures and its reset to the start.
// The bot lives in screen coordinates; its box is 30 wide and 60 tall.
#pragma once

#include "world/play_state.h"

#include <cstdint>

// Momentum of a bot that starts or stands still: its speed and the speed's first step.
constexpr double startSpeed = 5.0;
constexpr double startSpeedStep = 0.01;

// The one bot (held in the play state).
extern Player& player;

// The four body pictures, in the order they are tinted (and of PlayState::bodyAlpha).
extern const char* const bodyKeys[4];
// The index in bodyKeys of the body picture for a facing and a load.
int bodyIndex(bool facingRight, bool carrying);
// Gives the four body pictures one see-through-ness.
void setBodyAlpha(std::uint8_t alpha);

// Loads the bot's eleven pictures, then resets it.
void loadPlayerTextures();
// Puts the bot back at its start, opaque, empty-handed, with fresh momentum.
void resetPlayer();
