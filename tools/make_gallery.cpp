// Regenerates the README's screenshots: runs the real game code tick by tick with
// scripted keys and a scripted clock, and saves the window at five moments of play.
// Run it from the repository root under an X server: `make gallery`.
#include "app/input.h"
#include "app/shell.h"
#include "player/player.h"
#include "resources/textures.h"
#include "ui/frame.h"
#include "world/level.h"
#include "world/play.h"

#include <SFML/Graphics/Texture.hpp>
#include <iostream>
#include <set>
#include <string>

static std::set<sf::Keyboard::Key> keysDown;
static std::int32_t scriptedNow = 0;

static bool scriptedKey(sf::Keyboard::Key key) { return keysDown.count(key) > 0; }
static std::int32_t scriptedClock() { return scriptedNow; }
static bool alwaysFocused() { return true; }

static void keyEvent(sf::Keyboard::Key key, bool down) {
    if (down) {
        keysDown.insert(key);
    } else {
        keysDown.erase(key);
    }
    sf::Event event;
    event.type = down ? sf::Event::KeyPressed : sf::Event::KeyReleased;
    event.key.code = key;
    handleEvent(event);
}

static void runTicks(int count) {
    for (int i = 0; i < count; ++i) {
        scriptedNow = lastTickMs + tickSlotMs;
        runDueTicks();
    }
}

static bool save(const std::string& folder, const std::string& name) {
    sf::Texture capture;
    capture.create(window.getSize().x, window.getSize().y);
    capture.update(window);
    const std::string path = folder + "/" + name + ".png";
    if (!capture.copyToImage().saveToFile(path)) {
        std::cerr << "make_gallery: cannot write " << path << '\n';
        return false;
    }
    std::cout << path << '\n';
    return true;
}

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "docs";
    keyDownReader = scriptedKey;
    clockReader = scriptedClock;
    focusReader = alwaysFocused;

    loadLevel();
    loadPlayerTextures();
    loadTexture("title", "assets/title.png");
    uiFont.loadFromFile("assets/arial.ttf");
    bool ok = true;

    // The title screen, with the demo bot carrying its first block.
    runTicks(300);
    ok = save(folder, "title") && ok;

    // Play: run right from the start until the level scrolls.
    keyEvent(sf::Keyboard::Space, true);
    keyEvent(sf::Keyboard::Space, false);
    runTicks(2);
    keyEvent(sf::Keyboard::D, true);
    runTicks(40);
    keyEvent(sf::Keyboard::W, true);
    runTicks(4);
    ok = save(folder, "play") && ok;
    keyEvent(sf::Keyboard::W, false);
    keyEvent(sf::Keyboard::D, false);
    runTicks(30);

    // The pause screen over the play field; Escape again after more than 500 ms resumes.
    keyEvent(sf::Keyboard::Escape, true);
    keyEvent(sf::Keyboard::Escape, false);
    runTicks(1);
    ok = save(folder, "pause") && ok;
    runTicks(20);
    keyEvent(sf::Keyboard::Escape, true);
    keyEvent(sf::Keyboard::Escape, false);

    // Damage: the bot drops out of the window and walks back.
    player.onGround = false;
    player.verticalSpeed = -24;
    player.y = 650;
    runTicks(8);
    ok = save(folder, "damage") && ok;
    runTicks(400);

    // The win screen: the bot stands at the goal area.
    if (!goalTiles.empty()) {
        const GoalTile& goal = goalTiles.back();
        scrollX = 1200 - levelWidth;
        player.x = goal.x + scrollX;
        player.y = goal.y - 30;
        runTicks(1);
    }
    ok = save(folder, "win") && ok;
    return ok ? 0 : 1;
}
