// How the game ends when its display or its window goes away under it: Xlib's error
// handlers finish a recording, say what happened in one line and end with exit status 1.
#pragma once

// Installs the handlers for the rest of the game, once its window is open.
void endGameWhenDisplayGoes();
