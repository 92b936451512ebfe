// Serving the game's action queue (game/actions.h): at the start of every tick, and again
// after a played run's items have gone in, so the window, the headless driver and a run
// played back all carry out what was asked at the same point of the tick sequence.
#pragma once

// Carries out the waiting actions in the order they were asked, leaving the queue empty: a
// set's level read on the loader's thread (unless one is being read already), the level's
// file read again, the return to the title screen.
void serveGameActions();
