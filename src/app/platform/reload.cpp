// Reload on save: a stat of the file every quarter second, compared with its stamp when it
// was last read, and the changed file read on the loader's thread once the next tick serves
// the reload the watch asked for. The clock is the devices', so a test plays the timing with
// the scripted one.
#include "app/platform/reload.h"

#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/platform/level_loader.h"
#include "app/platform/level_switch.h"
#include "common/state.h"
#include "game/actions.h"
#include "game/notices.h"
#include "player/player.h"
#include "resources/shown_text.h"
#include "world/play.h"

#include <filesystem>
#include <iostream>

std::int32_t lastLevelLookMs = 0;
bool levelChangeSeen = false;
FileStamp changedStamp;
std::int32_t changedSinceMs = 0;

// The file's own name, as a notice shows it.
static std::string fileNameOf(const std::string& path) {
    return escapedText(std::filesystem::path(path).filename().string());
}

// A finished reload put in place, before the next tick.
static void switchToLoadedLevel() {
    LevelRead read = takeLevelLoad();
    const std::string name = fileNameOf(levelPath);
    // An unreadable file keeps the level; its stamp is now the one read, so it is tried again
    // only after its next change.
    if (!useLevelRead(read, true)) {
        showNotice(name + " cannot be read: the level in play is kept");
        return;
    }
    showNotice("Reloaded " + name);
    if (onTitleScreen) {
        return;
    }
    // Like Space on the title screen, except that a paused game stays paused: its player is
    // most likely in the image editor and comes back to the new level ready.
    const bool wasPaused = paused;
    resetLevel();
    resetPlayer();
    paused = wasPaused;
}

void reloadChangedLevel() {
    // The loader is reading the set's next level: the old file is of no use now. A reload
    // already asked for waits for the next tick.
    if (setLevelMoving() || gameActionWaits(GameAction::ReloadLevel)) {
        return;
    }
    // The old level plays on while the new one is read; the file is not looked at meanwhile,
    // so a save during the read is seen afterwards, against the stamp the read took.
    if (levelLoadUnderway()) {
        if (levelLoadFinished()) {
            switchToLoadedLevel();
        }
        return;
    }
    const std::int32_t now = loopNowMs();
    if (now - lastLevelLookMs < levelLookMs) {
        return;
    }
    lastLevelLookMs = now;
    const FileStamp stamp = stampOf(levelPath);
    if (sameStamp(stamp, levelStamp)) {
        levelChangeSeen = false;
        return;
    }
    // A new change, or one still going on: wait for it to settle.
    if (!levelChangeSeen || !sameStamp(stamp, changedStamp)) {
        levelChangeSeen = true;
        changedStamp = stamp;
        changedSinceMs = now;
        return;
    }
    if (now - changedSinceMs < levelSettleMs) {
        return;
    }
    levelChangeSeen = false;
    const std::string name = fileNameOf(levelPath);
    // A run holds to the level it began on: the save is taken as seen, and said.
    if (runMode == RecordingRun) {
        levelStamp = stamp;
        std::cerr << "kelvane: " << quotedText(levelPath)
                  << " was saved; it is not reloaded while a run is recorded\n";
        showNotice(name + " was saved: not reloaded while a run is recorded");
        return;
    }
    queueGameAction(GameAction::ReloadLevel);
}

void beginReload() {
    // A set's level asked for in the same gap between ticks, served first, has the loader.
    if (!levelLoadUnderway()) {
        beginLevelLoad(levelPath);
    }
}
