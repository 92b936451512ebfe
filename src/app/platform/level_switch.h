// Moving through a level set: another of the set's files read on the loader's thread while
// the window goes on, and made the level in play once read; a level that cannot be read
// holds the set where it is, with the reason on the screen.
#pragma once

// Starts reading the set's level at `index` for play, as the served action of Space on a
// set's title or win screen: a reload being read is dropped, and the screen the player is on
// stays until serveSetLevelMove finds the read finished.
void openSetLevel(int index);
// Whether a level of the set is being read for play.
bool setLevelMoving();
// A finished read of the set's level put in place, before the next tick: it becomes the
// level in play and the one the title screen names, levelPath becomes its file (so a save of
// that file reloads it), and play starts on it from its start. A file that cannot be read or
// played keeps the level and screen as they are, says why on standard error, and the screens
// say it too. Nothing happens while the read goes on.
void serveSetLevelMove();
// After the game's start: a set's level in play that could not be read (levelReadProblem)
// is said on the title screen, and Space reads it again rather than play an empty level.
void holdUnreadSetLevel();
