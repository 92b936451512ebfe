// The fresh start: one function brings the game from nothing to its first tick, for the
// game itself and for every run without a player (--verify, the tests, the tools, the
// bench, the fuzz target), so they all start from the same state.
#pragma once

#include "world/level.h"

#include <SFML/Graphics/Image.hpp>
#include <string>
#include <vector>

// Whose devices the game reads from.
enum StartKind {
    PlayerStart,   // the game played: the real devices, the first pad, the mouse thread
    ScriptedStart, // no player: the scripted devices, the clock at 0
    EditorStart    // the editor and its test-play: the real devices and the first pad, but no
                   // mouse thread (the editor hears the window's own mouse events)
};

// Puts the play state back to a new game's (title screen, flags, demo, the bot) with the
// scheduler, the pointer, the notices and the events around it, points the rules' clock at
// the input door and the devices at `kind`'s, and loads the level: `blueprint` when given,
// else the file at levelPath. With a window open it also registers the pictures and the font
// and gives the window its icon. The game's data must be located
// first (the command line does it, before any window). The player's start with no
// blueprint only begins the level's load on the loader's thread (level_loader.h):
// finishFreshStart ends it once the load has finished.
void startFresh(StartKind kind, const sf::Image* blueprint = nullptr);
// The fresh start again on the level in place, for a replay that goes back to its beginning:
// the play state and what surrounds it as startFresh leaves them, and the crates and balls as
// given (as they were when the replay began); the devices, the mouse thread and the pictures
// stay.
void startOver(const std::vector<Block>& blocksAtStart, const std::vector<SpikeBall>& ballsAtStart);
// The rest of the player's start: the loaded level put in place (its problems said), the bot
// at its start, the mouse thread running. The scheduler's stamp is as startFresh left it.
// With `refuseUnplayable` (a level the player named) a level that cannot be played is put
// nowhere and nothing is said: false, with why in a few words in `refusal`.
bool finishFreshStart(bool refuseUnplayable, std::string& refusal);
