// How the game ends when its display or its window goes away under it: Xlib's error
// handlers finish a recording, say what happened in one line, let the editor keep its unsaved
// work and end with exit status 1.
#pragma once

// Run, when set, as the display goes and before the game ends: the editor keeps its unsaved
// work there. It must make no X call.
extern void (*beforeDisplayLossExit)();

// Installs the handlers for the rest of the game, once its window is open (and ignores SIGPIPE,
// so a write to a server that has gone reaches them).
void endGameWhenDisplayGoes();
