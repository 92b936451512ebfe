// The world's share of a play tick: the scrolling background, walls, spike balls,
// blocks, goal squares with the win test, and the view's return after damage.
#pragma once

#include <atomic>

// The bot has reached the goal; only a restart clears it (read by the mouse thread too).
extern std::atomic<bool> levelWon;
// 0 in ordinary play; damage sets 2 and each finished half of the return takes 1 off.
extern int damageCountdown;
// The view's half of the return after damage is done.
extern bool scrollReturned;
// Pixels per unpaused tick by which the view returns to the start during damage.
extern int scrollReturnSpeed;
// Walls, goal squares, blocks and balls wholly outside the window are not drawn; tests
// turn it off to draw everything and compare.
extern bool cullOffscreen;

// Whether a 30 pixel wide tile with its left edge at screen x is to be drawn.
bool tileShows(double screenX);
// Registers the world's four pictures (needs the window).
void loadWorldTextures();
// Clears the damage and win state and reads the played blueprint (levelPath, level_file.h).
void loadLevel();
// Restarts the world: the view, the damage and win state, every block and spike ball.
void resetLevel();
// Updates and draws the world for one play tick.
void playFrame();
