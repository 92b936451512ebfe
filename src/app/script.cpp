// The scripted devices and the tick driver. Nothing here bends a rule of the game: key
// events go through the real handler and ticks through the real scheduler.
#include "app/script.h"

#include "app/shell.h"
#include "common/input.h"

#include <SFML/Window/Event.hpp>

std::set<sf::Keyboard::Key> heldKeys;
std::int32_t fakeNowMs = 0;
bool fakeFocus = true;
sf::Vector2i fakePointer{0, 0};
std::set<sf::Mouse::Button> heldButtons;

static bool scriptedKey(sf::Keyboard::Key key) {
    return heldKeys.count(key) > 0;
}
static std::int32_t scriptedClock() {
    return fakeNowMs;
}
static bool scriptedFocus() {
    return fakeFocus;
}
static sf::Vector2i scriptedPointer() {
    return fakePointer;
}
static bool scriptedButton(sf::Mouse::Button button) {
    return heldButtons.count(button) > 0;
}

void useScriptedInput() {
    heldKeys.clear();
    heldButtons.clear();
    fakeNowMs = 0;
    fakeFocus = true;
    fakePointer = {0, 0};
    keyDownReader = scriptedKey;
    clockReader = scriptedClock;
    focusReader = scriptedFocus;
    pointerReader = scriptedPointer;
    buttonDownReader = scriptedButton;
}

static void sendKeyEvent(sf::Event::EventType type, sf::Keyboard::Key key) {
    sf::Event event;
    event.type = type;
    event.key.code = key;
    handleEvent(event);
}

void pressKey(sf::Keyboard::Key key) {
    heldKeys.insert(key);
    sendKeyEvent(sf::Event::KeyPressed, key);
}

void releaseKey(sf::Keyboard::Key key) {
    heldKeys.erase(key);
    sendKeyEvent(sf::Event::KeyReleased, key);
}

void tick() {
    fakeNowMs = lastTickMs + tickSlotMs;
    runDueTicks();
}

void ticks(int count) {
    for (int i = 0; i < count; ++i) {
        tick();
    }
}
