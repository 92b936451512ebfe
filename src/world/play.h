// The world's share of a play tick: the scrolling background, walls, spike balls,
// blocks, goal squares with the win test, and the view's return after damage.
#pragma once

// Registers the world's four pictures (needs the window).
void loadWorldTextures();
// Clears the damage and win state and reads the played blueprint (levelPath, level_file.h).
void loadLevel();
// Restarts the world: the view, the damage and win state, every block and spike ball.
void resetLevel();
// Updates and draws the world for one play tick.
void playFrame();
