// The event lists: one filling as play goes on, one finished for the readers of the last tick.
#include "world/play_events.h"

#include <algorithm>

std::vector<GameEvent> tickEvents;

// What was noted since the last tick's list closed.
static std::vector<GameEvent> noted;

void noteEvent(GameEventKind kind, double fallSpeed) {
    GameEvent event;
    event.kind = kind;
    event.fallSpeed = fallSpeed;
    noted.push_back(event);
}

void noteRestart(RestartCause cause) {
    GameEvent event;
    event.kind = EventRestart;
    event.restart = cause;
    noted.push_back(event);
}

void closeTickEvents() {
    tickEvents.swap(noted);
    noted.clear();
}

bool tickHad(GameEventKind kind) {
    return std::any_of(tickEvents.begin(), tickEvents.end(),
                       [kind](const GameEvent& event) { return event.kind == kind; });
}

void clearEvents() {
    tickEvents.clear();
    noted.clear();
}
