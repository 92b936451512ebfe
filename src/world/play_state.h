// What the world's parts and the bot share during play: the win, the damage sequence's
// countdown and the view's return, and which tiles the window shows. It sits below the
// play frame, the blocks, the spike balls and the bot's damage, which all read it.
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

// The play clock: play ticks since play started (Space on the title screen, or a restart),
// counted while play runs (not paused, the goal not reached); a damage does not reset it.
extern int playTicks;
// Damages since play started.
extern int playDamages;
// Starts the play clock over.
void startPlayClock();
// Counts the play tick that just ran: a tick of play, and a damage that began in it.
void countPlayTick();

// Whether a 30 pixel wide tile with its left edge at screen x is to be drawn.
bool tileShows(double screenX);
