// The window's word on a level the player named that turns out unplayable once its pixels are
// read: a player who opened it from the desktop sees no terminal, so the window says it.
#pragma once

#include <string>

// Over the background: the level's name, why it cannot be played, and how to end the game.
void drawRefusalScreen(const std::string& path, const std::string& problem);
