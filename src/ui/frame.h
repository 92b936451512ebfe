// One tick of the game: the title screen, or the play step with the win or pause
// screen laid over it.
#pragma once

// The body of one tick, chosen by the screen flags.
void runFrame();
