// The played level read on a thread of its own, so the window goes on answering (a close
// above all) while a large level loads or reloads. The thread builds its own records; the
// level in play changes only on the main thread, when it takes the finished read.
#pragma once

#include "world/level_file.h"

// Starts reading `path` on the loader's thread (useLevelRead puts it in place later). A
// load already under way is stopped first.
void beginLevelLoad(const std::string& path);
// Whether a load was begun and is neither taken nor stopped yet.
bool levelLoadUnderway();
// Whether the load under way has finished, so takeLevelLoad returns at once.
bool levelLoadFinished();
// The finished read (waits for it if need be); the load is no longer under way.
LevelRead takeLevelLoad();
// Stops a load under way within a row or so and drops what it read; nothing changes in play.
void stopLevelLoad();
