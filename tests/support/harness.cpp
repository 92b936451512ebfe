// The harness behind the unit tests: one real window for the whole program, scratch
// folders that never outlive it, and a recorder in the drawing seam.
#include "support/harness.h"

#include "app/loop/start.h"
#include "app/platform/window.h"
#include "common/state.h"
#include "player/player.h"
#include "ui/edit/editor.h"
#include "world/legend.h"
#include "world/level.h"
#include "world/level_set.h"
#include "world/play.h"

#include <SFML/Graphics/Texture.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

std::vector<DrawItem> drawnItems;

// The folder the tests started in; fixture folders link its assets.
static const fs::path sourceRoot = fs::current_path();

// Scratch folders made by useBlueprint; the last one is the working directory.
static std::vector<fs::path> scratchFolders;

static void removeScratchFolders() {
    std::error_code ignored;
    fs::current_path(sourceRoot, ignored);
    for (const fs::path& folder : scratchFolders) {
        fs::remove_all(folder, ignored);
    }
    scratchFolders.clear();
}

// Removes what is left when the program ends, whether its tests passed or failed.
static const struct ScratchCleanup {
    ~ScratchCleanup() { removeScratchFolders(); }
} scratchCleanup;

// The fresh start's state on an empty level, with nothing of the last test's left over.
static void resetGameState() {
    removeScratchFolders();
    drawnItems.clear();
    // The editor is closed: a test that opened it leaves the game's screens to the next.
    job = Job::Play;
    testPlaying = false;
    editRequest = NoEditRequest;
    // One level, as a plain start plays; a test of a set opens its own.
    setLevelPaths.clear();
    setShownLevels.clear();
    setShownName.clear();
    setLevelIndex = setTitleIndex = 0;
    setLoadingIndex = setUnreadIndex = -1;
    setUnreadProblem.clear();
    const sf::Image emptyLevel;
    startFresh(ScriptedStart, &emptyLevel);
}

void resetHarness() {
    if (window == nullptr && !openWindow()) {
        std::abort(); // the unit tests run under Xvfb; without it nothing here means much
    }
    resetGameState();
    // Each tick's picture is drawn into the window, as the main loop draws it.
    drawer = drawIntoWindow;
    headlessDrawing = true;
}

void resetWithoutWindow() {
    resetGameState();
    drawer = drawNothing;
    headlessDrawing = false;
}

static void recordItem(const DrawItem& item) {
    drawnItems.push_back(item);
}

void recordDrawing() {
    drawnItems.clear();
    drawer = recordItem;
    headlessDrawing = true;
}

std::vector<DrawItem> drawnPictures(const std::string& key) {
    std::vector<DrawItem> found;
    for (const DrawItem& item : drawnItems) {
        if (item.kind == DrawPicture && item.key == key) {
            found.push_back(item);
        }
    }
    return found;
}

std::vector<DrawItem> drawnTexts(const std::string& text) {
    std::vector<DrawItem> found;
    for (const DrawItem& item : drawnItems) {
        if (item.kind == DrawText && item.text.toAnsiString() == text) {
            found.push_back(item);
        }
    }
    return found;
}

std::vector<std::string> drawnKeys() {
    std::vector<std::string> keys;
    for (const DrawItem& item : drawnItems) {
        if (item.kind == DrawPicture) {
            keys.push_back(item.key);
        }
    }
    return keys;
}

std::string describe(const DrawItem& item) {
    std::ostringstream out;
    if (item.kind == DrawText) {
        out << '"' << item.text.toAnsiString() << "\" ";
    } else if (item.kind == DrawRect) {
        out << "rect ";
    } else {
        out << item.key << ' ';
    }
    out << '(' << item.x << ", " << item.y << ") ";
    if (item.kind == DrawRect) {
        out << item.width << 'x' << item.height << ' ';
    }
    if (item.kind == DrawText) {
        out << "size " << item.size << " align " << item.alignment << ' ';
    }
    out << describe(item.color);
    return out.str();
}

std::vector<std::string> describeDrawn(std::size_t first) {
    std::vector<std::string> lines;
    for (std::size_t i = first; i < drawnItems.size(); ++i) {
        lines.push_back(describe(drawnItems[i]));
    }
    return lines;
}

sf::Image captureWindow() {
    sf::Texture texture;
    texture.create(window->getSize().x, window->getSize().y);
    texture.update(*window);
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
    const std::string pattern = (fs::temp_directory_path() / "kelvane-level-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const fs::path folder = mkdtemp(name.data());
    scratchFolders.push_back(folder);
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
    image.create(static_cast<unsigned>(width), levelRows, emptyColor);
    unsigned y = 0;
    for (const std::string& row : rows) {
        for (unsigned x = 0; x < row.size(); ++x) {
            image.setPixel(x, y, tileColorOf(row[x]));
        }
        ++y;
    }
    return image;
}

std::vector<std::string> rowsOnFloor(const std::string& feet, const std::string& floor) {
    std::vector<std::string> rows(levelRows - 2);
    rows.push_back(feet);
    rows.push_back(floor);
    return rows;
}

void loadLevelFromRows(const std::vector<std::string>& rows) {
    useBlueprint(blueprintFromRows(rows));
    loadLevel();
    resetPlayer();
}

void startPlay() {
    pressKey(sf::Keyboard::Space);
    releaseKey(sf::Keyboard::Space);
}

void playOn(const std::vector<Tiles>& layout) {
    std::vector<std::string> rows(levelRows);
    for (const Tiles& tiles : layout) {
        std::string& row = rows[tiles.row];
        row.resize(std::max(row.size(), tiles.column + tiles.text.size()), ' ');
        row.replace(tiles.column, tiles.text.size(), tiles.text);
    }
    resetHarness();
    loadLevelFromRows(rows);
    startPlay();
}
