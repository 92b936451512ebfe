// What happens in play, as a list each tick leaves (a jump, a landing, a crate picked up, put
// down or landing, a damage, a pit, a restart, the goal, a pause...): the rules note them where
// they happen, and the tick hands the list on knowing nothing of who reads it.
#pragma once

#include <vector>

enum GameEventKind {
    EventJump,         // the bot left the ground on a jump
    EventLanding,      // the bot landed; fallSpeed says how fast it came down
    EventPickUp,       // a crate was picked up
    EventPutDown,      // a crate was put down
    EventCrateLanding, // a crate that fell came to rest; fallSpeed says how fast it came down
    EventDamage,       // a spike ball touched the bot, or it left the window at a side
    EventPitFall,      // the bot fell out of the bottom of the window
    EventWalkBackEnd,  // the damaged bot stands at its start again
    EventRestart,      // the level restarted: see restart
    EventGoal,         // the goal was reached
    EventPause,        // play paused (Escape, the focus lost, the pad unplugged)
    EventResume,       // play resumed
};

// Why the level restarted.
enum RestartCause {
    RestartFromTitle,   // Space started play from the title screen
    RestartByKey,       // R
    RestartAfterDamage, // the damage's walk back and the view's return were done
};

struct GameEvent {
    GameEventKind kind = EventJump;
    double fallSpeed = 0;                // EventLanding, EventCrateLanding: pixels per tick
    RestartCause restart = RestartByKey; // EventRestart
};

// What happened in the last tick, and between it and the tick before (a key's pause or
// restart), in the order it happened.
extern std::vector<GameEvent> tickEvents;

// Notes what just happened, for the list of the tick under way (or the next one).
void noteEvent(GameEventKind kind, double fallSpeed = 0);
void noteRestart(RestartCause cause);
// Ends the tick's list: what was noted since the last call becomes tickEvents.
void closeTickEvents();
// Whether the last tick's list holds an event of this kind.
bool tickHad(GameEventKind kind);
// Forgets every event (a fresh start).
void clearEvents();
