// Regenerates the README's screenshots: plays the real game tick by tick from short
// replay tables, through the real key rules and mouse poll, and saves the window at
// five moments. GameRun it from the repository root under an X server: `make gallery`.
#include "app/edit/edit_session.h"
#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/input/mouse_thread.h"
#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "app/platform/window.h"
#include "common/state.h"
#include "player/player.h"
#include "ui/edit/editor.h"
#include "world/level.h"
#include "world/play_state.h"

#include <SFML/Graphics/Texture.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

static bool save(const std::string& folder, const std::string& name) {
    sf::Texture capture;
    capture.create(window->getSize().x, window->getSize().y);
    capture.update(*window);
    const std::string path = folder + "/" + name + ".png";
    if (!capture.copyToImage().saveToFile(path)) {
        std::cerr << "make_gallery: cannot write " << path << '\n';
        return false;
    }
    std::cout << path << '\n';
    return true;
}

// Plays a replay table from the current state until `until` holds or the table's ticks
// run out (plus a few to spare).
static void play(const std::string& table, int maxTicks, const std::function<bool()>& until) {
    std::string error;
    GameRun run;
    if (!parseRun(table, run, error)) {
        std::cerr << "make_gallery: " << error << '\n';
    }
    playRun(run, maxTicks, until);
}

// Back to the title screen the way a player does it: pause, then click "Back to Menu".
static void backToMenu() {
    play("0 Esc", 1, nullptr);
    fakePointer = {200, 80};
    pollMouseOnce();
    heldButtons.insert(sf::Mouse::Left);
    pollMouseOnce();
    heldButtons.clear();
    pollMouseOnce();
    serveHeldClick(); // as the main loop's next pass does
}

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "docs";
    if (!openWindow()) {
        return 1;
    }
    headlessDrawing = true;
    startFresh(ScriptedStart);
    bool ok = true;

    // The title screen, with the demo bot carrying its first block.
    ticks(300);
    ok = save(folder, "title") && ok;

    // Play: run right from the start, over the low wall, until the level scrolls.
    play("0 Space\n2 +D\n27 W", 46, nullptr);
    ok = save(folder, "play") && ok;

    // The pause screen over the play field.
    play("0 -D Esc", 1, nullptr);
    ok = save(folder, "pause") && ok;
    play("20 Esc", 21, nullptr);

    // Damage: run on without jumping the first pit; the bot drops out, walks
    // back below the window and rises into view at its start.
    play("0 +D", 200, [] { return damageCountdown != 0; });
    play("0 -D", 400, [] { return player.y < 540 || damageCountdown == 0; });
    ok = save(folder, "damage") && ok;

    // The win screen: from the title again, the shipped level's own winning run. It names the
    // player's folder as an installed game on Linux shows it, whatever this machine's is.
    kelvaneFolder = "~/.local/share/kelvane";
    backToMenu();
    std::ifstream file("level editor/winning run.txt");
    const std::string run((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    play("0 Space", 1, nullptr);
    play(run, 1000, [] { return levelWon; });
    ticks(1);
    ok = save(folder, "win") && ok;

    // The editor on the shipped level, in its own taller window, scrolled to its crates and
    // its first spike ball: a crate in hand and the pointer on the tile it would paint.
    shownHeight = editorHeight;
    job = Job::Edit;
    if (!openWindow() || !openEditFile(blueprintPath, "level editor/template.png", std::cerr)) {
        return 1;
    }
    const sf::Image nothing;
    startFresh(ScriptedStart, &nothing);
    resetEditor();
    editScrollX = 41 * 30;
    chosenTile = BlueprintBlock;
    Input pointer;
    pointer.kind = Input::PointerMove;
    pointer.x = 555;
    pointer.y = 435;
    enterInput(pointer);
    ticks(1);
    ok = save(folder, "editor") && ok;
    return ok ? 0 : 1;
}
