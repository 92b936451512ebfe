// The game's action queue. Only the main thread touches it: the keys, the door's click
// decisions and the file watch queue, and the tick's start serves.
#include "game/actions.h"

#include <algorithm>

std::vector<GameAction> gameActions;

void queueGameAction(GameAction::Kind kind, int index) {
    GameAction action;
    action.kind = kind;
    action.index = index;
    gameActions.push_back(action);
}

bool gameActionWaits(GameAction::Kind kind) {
    return std::any_of(gameActions.begin(), gameActions.end(),
                       [kind](const GameAction& action) { return action.kind == kind; });
}

std::vector<GameAction> takeGameActions() {
    std::vector<GameAction> taken;
    taken.swap(gameActions);
    return taken;
}

void forgetGameActions() {
    gameActions.clear();
}
