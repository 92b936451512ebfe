// The game's action queue: what a key, a click or the file watch asks of the game beyond the
// input flags (another level of a set, a reload, the return to the menu) waits here, in the
// order asked, until the tick that comes next serves it.
#pragma once

#include <vector>

// One thing asked of the game between two ticks.
struct GameAction {
    enum Kind {
        PlaySetLevel, // Space on a set's title screen: read the set's level `index` and play it
        NextSetLevel, // Space on a set's win screen: read the set's next level, `index`
        ReloadLevel,  // the file watch: the level's file changed and settled, read it again
        ReturnToMenu, // "Back to Menu" or the win screen's link: the title screen, offering
                      // the set's level `index` (-1: the one it offered)
    };
    Kind kind = ReturnToMenu;
    int index = -1;
};

// The actions waiting for the next tick, oldest first.
extern std::vector<GameAction> gameActions;

// Asks for an action: it waits behind those asked before it.
void queueGameAction(GameAction::Kind kind, int index = -1);
// Whether an action of this kind waits.
bool gameActionWaits(GameAction::Kind kind);
// The waiting actions, oldest first, and the queue left empty.
std::vector<GameAction> takeGameActions();
// A fresh start, or the end of a test-play: nothing asked before it is served after.
void forgetGameActions();
