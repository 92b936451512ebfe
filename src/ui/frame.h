// One frame of the window: its tick (the editor's, or the game's) and its picture, drawn from
// what the tick left. The main loop draws the picture once after the ticks that fell due.
#pragma once

// The body of one tick: the editor's rules, or the game's tick, which draws nothing.
void runFrame();
// The game's picture from the frame record: the title screen, or the play field with the win
// or pause screen laid over it; then the notices.
void drawGame();
// The window's picture: the editor, or the game (under a test-play, the editor's bar too).
void drawFrame();
