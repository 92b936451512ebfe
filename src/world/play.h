// The world's stages of a play tick that are not the spike balls' or the blocks' own: what
// shows, the win test, the view's return after damage; and the level's restart.
#pragma once

// Registers the world's four pictures (needs the window).
void loadWorldTextures();
// Clears the damage and win state and reads the played blueprint (levelPath, level_file.h).
void loadLevel();
// Restarts the world: the view, the damage and win state, every block and spike ball.
void resetLevel();
// Notes in the frame record the balls and crates that show, where they stand now: the
// world's picture of this tick.
void noteShownWorld();
// Sets levelWon when the bot, undamaged, touches a goal square.
void testWin();
// The view's half of the damage sequence: while damaged it returns to the start (when
// `viewMoves`: not while paused) and the damage panel shows; once both halves are done the
// level restarts.
void settleDamage(bool viewMoves);
