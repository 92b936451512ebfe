// The set's next level read where the key press lands. A set's levels are small as a rule,
// and a read at once keeps the move tick-exact. A reload of the old file is of no use now;
// the reload's next glance compares the new file with the stamp this read took.
#include "app/platform/level_switch.h"

#include "app/platform/level_loader.h"
#include "world/level_file.h"
#include "world/level_set.h"
#include "world/play.h"

void openSetLevel(int index) {
    if (index < 0 || index >= static_cast<int>(setLevelPaths.size())) {
        return;
    }
    stopLevelLoad();
    setLevelIndex = setTitleIndex = index;
    levelPath = setLevelPaths[index];
    loadLevel();
}
