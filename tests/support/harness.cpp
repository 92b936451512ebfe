// The scripted devices behind the game's input readers, and helpers to load small
// fixture levels and read pixels back from the real window.
#include "support/harness.h"

#include "app/input.h"
#include "app/mouse.h"
#include "app/shell.h"
#include "player/player.h"
#include "ui/demo.h"
#include "ui/frame.h"
#include "world/level.h"
#include "world/play.h"

#include <SFML/Graphics/Texture.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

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

// The folder the tests started in; fixture folders link its assets.
static const fs::path sourceRoot = fs::current_path();

void resetHarness() {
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

    onTitleScreen = true;
    paused = false;
    quitRequested = false;
    moveLeftHeld = moveRightHeld = jumpHeld = fallFastHeld = actionRequested = false;
    lastTickMs = 0;
    lastPauseToggleMs = 0;
    resetDemo();
    mouseState.leftDown = mouseState.rightDown = mouseState.buttonLatched = false;
    mouseState.outside = false;
    mouseState.x = 0;
    mouseState.y = 0;

    fs::current_path(sourceRoot);
    walls.clear();
    goalTiles.clear();
    blocks.clear();
    spikeBalls.clear();
    scrollX = startScrollX = levelWidth = playerStartX = playerStartY = 0;
    levelWon = false;
    damageCountdown = 0;
    scrollReturned = false;
    scrollReturnSpeed = 0;
    player = Player{};
}

void pressKey(sf::Keyboard::Key key) {
    heldKeys.insert(key);
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key.code = key;
    handleEvent(event);
}

void releaseKey(sf::Keyboard::Key key) {
    heldKeys.erase(key);
    sf::Event event;
    event.type = sf::Event::KeyReleased;
    event.key.code = key;
    handleEvent(event);
}

void tick() {
    // The clock reaches the next slot; the scheduler runs exactly one tick there.
    fakeNowMs = lastTickMs + tickSlotMs;
    runDueTicks();
}

void ticks(int count) {
    for (int i = 0; i < count; ++i) {
        tick();
    }
}

sf::Image captureWindow() {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
}

bool near(sf::Color a, sf::Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string describe(sf::Color c) {
    std::ostringstream out;
    out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
    return out.str();
}

std::string useBlueprint(const sf::Image& blueprint) {
    char pattern[] = "/tmp/kelvane-level-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fs::create_directory(folder / "level editor");
    fs::create_directory_symlink(sourceRoot / "assets", folder / "assets");
    blueprint.saveToFile((folder / "level editor" / "blueprint.png").string());
    fs::current_path(folder);
    return folder.string();
}

sf::Image blueprintFromRows(const std::vector<std::string>& rows) {
    std::size_t width = 1;
    for (const std::string& row : rows) {
        width = std::max(width, row.size());
    }
    sf::Image image;
    image.create(static_cast<unsigned>(width), 22, sf::Color::White);
    unsigned y = 0;
    for (const std::string& row : rows) {
        for (unsigned x = 0; x < row.size(); ++x) {
            switch (row[x]) {
            case '#':
                image.setPixel(x, y, sf::Color(0, 0, 0));
                break;
            case 'G':
                image.setPixel(x, y, sf::Color(0, 255, 0));
                break;
            case 'B':
                image.setPixel(x, y, sf::Color(125, 75, 0));
                break;
            case 'R':
                image.setPixel(x, y, sf::Color(255, 0, 0));
                break;
            case 'S':
                image.setPixel(x, y, sf::Color(0, 0, 255));
                break;
            default:
                break;
            }
        }
        ++y;
    }
    return image;
}

void loadLevelFromRows(const std::vector<std::string>& rows) {
    useBlueprint(blueprintFromRows(rows));
    loadLevel();
    loadPlayerTextures();
}

void startPlay() {
    pressKey(sf::Keyboard::Space);
    releaseKey(sf::Keyboard::Space);
}

void playOn(const std::vector<Tiles>& layout) {
    std::vector<std::string> rows(22);
    for (const Tiles& tiles : layout) {
        std::string& row = rows[tiles.row];
        row.resize(std::max(row.size(), tiles.column + tiles.text.size()), ' ');
        row.replace(tiles.column, tiles.text.size(), tiles.text);
    }
    resetHarness();
    loadLevelFromRows(rows);
    startPlay();
}
