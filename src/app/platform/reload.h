// Reloading the level on save: the main loop glances at the played blueprint's file now and
// then, and once a change has settled puts the new level in place.
#pragma once

#include "world/level_file.h"

#include <cstdint>

// The file is looked at no more often than this many clock milliseconds...
constexpr std::int32_t levelLookMs = 250;
// ...and read once it has looked the same, changed, for at least this long, so a file still
// being written is not read half done.
constexpr std::int32_t levelSettleMs = 300;

// Clock time of the last look at the file.
extern std::int32_t lastLevelLookMs;
// Whether the last look found the file changed since it was read.
extern bool levelChangeSeen;
// The changed file's stamp, and since when it has looked like that.
extern FileStamp changedStamp;
extern std::int32_t changedSinceMs;

// One glance from the main loop: cheap unless a look is due. A settled change queues a
// reload (game/actions.h); once the next tick serves it, the file is read on the loader's
// thread while the old level plays on; at the first glance after the read has finished, a
// readable file replaces the level (and, in play, starts it over at the new start, keeping a
// pause), an unreadable one keeps it, says why once, and is tried again when it next changes.
// While a run is recorded a settled change is only said. Each outcome also shows a notice in
// the window.
void reloadChangedLevel();
// The reload served: the level's file read on the loader's thread, unless the loader is
// already reading (a set's level asked for before it).
void beginReload();
