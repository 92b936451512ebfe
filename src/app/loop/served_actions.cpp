// The one place the game's actions are carried out. What an input asked for before a tick
// takes effect just before that tick runs, whichever way the input came in.
#include "app/loop/served_actions.h"

#include "app/platform/level_switch.h"
#include "app/platform/reload.h"
#include "game/actions.h"
#include "ui/screens.h"

void serveGameActions() {
    for (const GameAction& action : takeGameActions()) {
        switch (action.kind) {
        case GameAction::PlaySetLevel:
        case GameAction::NextSetLevel:
            // Space pressed twice before a tick asks twice: the first read stands.
            if (!setLevelMoving()) {
                openSetLevel(action.index);
            }
            break;
        case GameAction::ReloadLevel:
            beginReload();
            break;
        case GameAction::ReturnToMenu:
            returnToMenu(action.index);
            break;
        }
    }
}
