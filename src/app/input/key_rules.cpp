// The key rules, the focus rule and the lost pad's pause: the only code that turns what
// came in from outside into the screen and input flags, and the keys' game actions.
#include "app/input/key_rules.h"

#include "app/platform/level_switch.h"
#include "common/input.h"
#include "common/state.h"
#include "game/actions.h"
#include "player/player.h"
#include "world/level_set.h"
#include "world/play.h"
#include "world/play_events.h"
#include "world/play_state.h"

#include <algorithm>

std::int32_t lastPauseToggleMs = 0;
const std::vector<sf::Keyboard::Key> ruleKeys = {
    sf::Keyboard::A,     sf::Keyboard::D,      sf::Keyboard::W,     sf::Keyboard::S,
    sf::Keyboard::Space, sf::Keyboard::Left,   sf::Keyboard::Right, sf::Keyboard::Up,
    sf::Keyboard::Down,  sf::Keyboard::Escape, sf::Keyboard::R};

static bool among(const std::vector<sf::Keyboard::Key>& keys, sf::Keyboard::Key key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void handleKeyPressed(sf::Keyboard::Key pressed, const std::vector<sf::Keyboard::Key>& held) {
    const auto down = [pressed, &held](sf::Keyboard::Key key) {
        return key == pressed || among(held, key);
    };

    // Movement keys only count in play; Space on the title screen starts play.
    if (!paused) {
        if (down(sf::Keyboard::A) || down(sf::Keyboard::Left)) {
            moveLeftHeld = true;
        }
        if (down(sf::Keyboard::D) || down(sf::Keyboard::Right)) {
            moveRightHeld = true;
        }
        if (down(sf::Keyboard::W) || down(sf::Keyboard::Up)) {
            jumpHeld = true;
        }
        if (down(sf::Keyboard::S) || down(sf::Keyboard::Down)) {
            fallFastHeld = true;
        }
        if (down(sf::Keyboard::Space)) {
            if (onTitleScreen) {
                // Another level of the set, or one that could not be read, is read first,
                // once the next tick serves the action: play begins once it is in place
                // (serveSetLevelMove), never on no level.
                if (playingLevelSet() &&
                    (setTitleIndex != setLevelIndex || setUnreadIndex == setLevelIndex)) {
                    if (!setLevelMoving()) {
                        queueGameAction(GameAction::PlaySetLevel, setTitleIndex);
                    }
                } else if (!setLevelMoving()) {
                    onTitleScreen = false;
                    resetLevel();
                    resetPlayer();
                    startPlayClock();
                    noteRestart(RestartFromTitle);
                }
            } else if (levelWon && playingLevelSet()) {
                // In a set the win screen's Space goes on; after the last level there is
                // nowhere to go, and a crate is no use on a won level.
                if (!onLastLevelOfSet() && !setLevelMoving()) {
                    queueGameAction(GameAction::NextSetLevel, setLevelIndex + 1);
                }
            } else {
                actionRequested = true;
            }
        }
    }

    // Escape toggles the pause, guarded so one press (or a held key) cannot flicker it.
    if (down(sf::Keyboard::Escape) && !onTitleScreen &&
        nowMs() - lastPauseToggleMs > pauseGuardMs) {
        paused = !paused;
        lastPauseToggleMs = nowMs();
        noteEvent(paused ? EventPause : EventResume);
    }

    // R restarts the level as a damage's end does, without the damage: in play and on the win
    // screen, not while paused or while a damage is under way.
    if (pressed == sf::Keyboard::R && !onTitleScreen && !paused && damageCountdown == 0) {
        resetLevel();
        resetPlayer();
        startPlayClock();
        noteRestart(RestartByKey);
    }
}

void handleKeyReleased(sf::Keyboard::Key, const std::vector<sf::Keyboard::Key>& held) {
    // A pad's held direction counts as its key held.
    if (!among(held, sf::Keyboard::A) && !among(held, sf::Keyboard::Left)) {
        moveLeftHeld = false;
    }
    if (!among(held, sf::Keyboard::D) && !among(held, sf::Keyboard::Right)) {
        moveRightHeld = false;
    }
}

bool focusLossMatters() {
    return moveLeftHeld || moveRightHeld || (!onTitleScreen && !paused);
}

// Play pauses, unless it already is or there is none.
static void pausePlay() {
    if (!onTitleScreen && !paused) {
        paused = true;
        noteEvent(EventPause);
    }
}

void loseFocus() {
    moveLeftHeld = false;
    moveRightHeld = false;
    pausePlay();
}

void pauseForLostPad() {
    pausePlay();
}
