// Moving through a level set: another of the set's files made the level in play, read at
// once on the main thread, so the level a key press asks for is in place for the next tick.
#pragma once

// Makes the set's level at `index` the one in play and the one the title screen names: a
// reload being read is dropped, levelPath becomes its file (so a save of that file reloads
// it) and the level is read, what is wrong with it said as for any level. The caller starts
// play on it.
void openSetLevel(int index);
