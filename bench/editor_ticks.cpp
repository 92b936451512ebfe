// The editor row: the widest level saved and opened as the editor does it, then a maker's
// session in the editor's window, every tick with its display timed on the steady clock and
// the process's CPU clock. Each input enters through the door, as the main loop passes on the
// window's events, and the ticks keep the game's rhythm, so the renderer's threads see the
// load they see in the game.
#include "editor_ticks.h"

#include "editing.h"
#include "in_process.h"

#include "app/edit/edit_session.h"
#include "app/input/door.h"
#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "app/platform/window.h"
#include "common/state.h"
#include "resources/image_file.h"
#include "ui/edit/editor.h"
#include "world/blueprint_edit.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Strokes of the paint phase, and the ticks each lasts from press to release.
constexpr int strokes = 12;
constexpr int strokeTicks = 10;
// Pointer moves in a tick of a drag: a quick hand gives several between two ticks.
constexpr int movesPerTick = 4;
// Ticks the Right key is held, and ticks of one wheel notch each.
constexpr int scrollKeyTicks = 40;
constexpr int wheelTicks = 40;
// Ticks to settle the window and the renderer before anything is timed.
constexpr int warmUpTicks = 15;

double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void enter(Input::Kind kind, int x = 0, int y = 0) {
    Input input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    enterInput(input);
}

void key(sf::Keyboard::Key code, bool control = false) {
    Input press;
    press.kind = Input::KeyPress;
    press.key = code;
    press.control = control;
    enterInput(press);
    Input release;
    release.kind = Input::KeyRelease;
    release.key = code;
    enterInput(release);
}

void wheel(float notches) {
    Input turn;
    turn.kind = Input::Wheel;
    turn.notches = notches;
    enterInput(turn);
}

// Ticks on the game's rhythm, each after its inputs (`before`, given the tick's number) and
// followed by the display the main loop does, each timed.
struct Pacer {
    Clock::time_point next = Clock::now();

    void run(EditorPhase& phase, int count, const std::function<void(int)>& before) {
        runWhile(
            phase, [count](int i) { return i < count; }, before);
    }

    // Ticks while `goOn` (given the tick's number) says so.
    void runWhile(EditorPhase& phase, const std::function<bool(int)>& goOn,
                  const std::function<void(int)>& before) {
        double total = 0;
        double worst = 0;
        const double cpuBefore = cpuMs();
        int count = 0;
        for (int i = 0; goOn(i); ++i, ++count) {
            const auto start = Clock::now();
            before(i);
            tick();
            window->display();
            const double took = msSince(start);
            total += took;
            worst = std::max(worst, took);
            next += std::chrono::milliseconds(tickSlotMs);
            if (next > Clock::now()) {
                std::this_thread::sleep_until(next);
            } else {
                next = Clock::now();
            }
        }
        phase.ticks += count;
        phase.meanMs = total / count;
        phase.worstMs = worst;
        phase.cpuMs = (cpuMs() - cpuBefore) / count;
    }
};

// Where stroke `s` is after `k` pointer moves: left to right across the view, zigzagging
// over every row, so each move paints a line of several tiles.
int strokeX(int s, int k) {
    return 40 + s * 60 + k * 9;
}
int strokeY(int s, int k) {
    return 15 + ((s * 53 + k * 37) % (windowHeight - 30));
}

void session(EditorTicks& result) {
    Pacer pacer;
    EditorPhase warmUp;
    pacer.run(warmUp, warmUpTicks, [](int) {});
    // The strokes where the level ends: the view there shows its last columns.
    key(sf::Keyboard::End);
    pacer.run(result.paint, strokes * strokeTicks, [](int i) {
        const int s = i / strokeTicks;
        const int t = i % strokeTicks;
        if (t == 0) {
            Input press;
            press.kind = Input::ButtonPress;
            press.button = sf::Mouse::Left;
            press.x = strokeX(s, 0);
            press.y = strokeY(s, 0);
            enterInput(press);
        } else if (t == strokeTicks - 1) {
            Input release;
            release.kind = Input::ButtonRelease;
            release.button = sf::Mouse::Left;
            release.x = strokeX(s, (t - 1) * movesPerTick);
            release.y = strokeY(s, (t - 1) * movesPerTick);
            enterInput(release);
        } else {
            for (int m = 1; m <= movesPerTick; ++m) {
                const int k = (t - 1) * movesPerTick + m;
                enter(Input::PointerMove, strokeX(s, k), strokeY(s, k));
            }
        }
    });
    // From the level's start: Right held, then End, then the wheel back towards the start.
    pacer.run(result.scroll, scrollKeyTicks + 1 + wheelTicks, [](int i) {
        if (i == 0) {
            key(sf::Keyboard::Home);
            Input press;
            press.kind = Input::KeyPress;
            press.key = sf::Keyboard::Right;
            enterInput(press);
        } else if (i == scrollKeyTicks) {
            Input release;
            release.kind = Input::KeyRelease;
            release.key = sf::Keyboard::Right;
            enterInput(release);
            key(sf::Keyboard::End);
        } else if (i > scrollKeyTicks) {
            wheel(1);
        }
    });
    // Every stroke undone, a tick each, then redone, twice over.
    pacer.run(result.undo, 4 * strokes,
              [](int i) { key(i / strokes % 2 == 0 ? sf::Keyboard::Z : sf::Keyboard::Y, true); });
    // Ctrl+S, and the loop's passes, each with its tick, until the save is written.
    const auto saving = Clock::now();
    pacer.runWhile(
        result.save, [](int i) { return i == 0 || editSaveUnderway(); },
        [](int i) {
            if (i == 0) {
                key(sf::Keyboard::S, true);
            }
            serveEditor();
        });
    result.savingMs = msSince(saving);
}

} // namespace

bool timeEditorTicks(const std::string& scratch, const std::string& sourceRoot, EditorTicks& result,
                     std::string& error) {
    if (!openWideLevel(maxPictureWidth, error)) {
        return false;
    }
    result.columns = static_cast<int>(editPicture.width);
    editPath = (fs::path(scratch) / "widest.png").string();
    auto start = Clock::now();
    saveEdit();
    finishEditSave(true);
    if (editNotice.rfind("Saved ", 0) != 0) {
        error = "the widest level was not saved: " + editNotice;
        openEditPicture(RgbaPixels());
        return false;
    }
    result.saveMs = msSince(start);
    openEditPicture(RgbaPixels());
    std::ostringstream said;
    job = Job::Edit;
    start = Clock::now();
    const bool opened = openEditFile(editPath, "", said);
    result.openMs = msSince(start);
    std::error_code ignored;
    fs::remove(editPath, ignored);
    if (!opened) {
        error = "the widest level did not open: " + said.str();
        job = Job::Play;
        return false;
    }

    shownHeight = editorHeight;
    bool done = openBenchWindow(sourceRoot);
    if (done) {
        // The pictures are read from the source tree, as the game started there reads them.
        fs::current_path(sourceRoot, ignored);
        const sf::Image nothing;
        startFresh(ScriptedStart, &nothing);
        resetEditor();
        const std::size_t stepsBefore = undoSteps();
        session(result);
        // Each stroke was one step, and the undo phase ended with all of them redone.
        if (undoSteps() != stepsBefore + strokes || redoSteps() != 0) {
            error = "the strokes did not become " + std::to_string(strokes) + " steps";
            done = false;
        }
        if (editUnsaved()) {
            error = "the save in the window did not write the strokes: " + editNotice;
            done = false;
        }
        // Test-play from a column near the start (the level has no start of its own).
        const auto play = Clock::now();
        if (beginTestPlay(true, 5)) {
            result.playMs = msSince(play);
            endTestPlay("");
        } else {
            error = "no test-play: " + editNotice;
            done = false;
        }
        closeBenchWindow();
    } else {
        error = "no window for the editor";
    }
    shownHeight = windowHeight;
    job = Job::Play;
    openEditPicture(RgbaPixels());
    return done;
}
