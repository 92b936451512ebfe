// make bench: the CPU one tick of Kelvane costs on its play, pause and title screens, from
// the shipped level up to one of 40,000 columns, against the cheapest frame the renderer can
// show, whether the real game keeps its pace, rests between its ticks and answers a close
// request at once, also on a level of two million walls, and what the level editor's edits and
// their undo cost on the widest level, and its window's ticks there, and a jump back in a
// watched replay. A table for each part, then the goal lines.
#include "editing.h"
#include "editor_ticks.h"
#include "in_process.h"
#include "levels.h"
#include "loading.h"
#include "real_game.h"
#include "replay_jump.h"
#include "settings.h"

#include "common/state.h"
#include "driver/game_driver.h"
#include "ui/edit/editor.h"
#include "world/level.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

double runSeconds = 0.5;
int repeats = 3;
double realSeconds = 5.0;
double settleSeconds = 0.5;

double median(double* values, int count) {
    if (count <= 0) {
        return 0;
    }
    std::vector<double> sorted(values, values + count);
    std::sort(sorted.begin(), sorted.end());
    return count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

namespace {

const std::vector<int> generatedWidths = {200, 1000, 10000, 40000};
// The load row's generated levels; the shipped level leads it.
const std::vector<int> loadWidths = {100000, 420000, 1000000};
// The longest a load may take per million columns.
const double loadLimitMsPerMillion = 1000;
// The goals: how much dearer than the reference each may be.
const double levelSizeLimit = 1.2;
const double floorLimit = 1.6;
const double idleLimit = 1.2;
// Below this share of the tick rate a screen counts as falling behind.
const double keepingUpShare = 0.95;
// The longest a close request in play may take to end the game.
const double closeLimitMs = 500;
// The least real ticks per second a play screen may show on the widest level.
const double leastPlayPace = 29.0;
const double ticksPerSecond = 1000.0 / tickSlotMs;
// How much dearer a stroke's undo or redo may be than the stroke, and the cost below which
// a figure is too small to judge.
const double editUndoLimit = 2.0;
const double editUndoFloorMs = 1.0;
// The longest a jump back in the shipped winning run may take, click to display.
const double replayJumpLimitMs = 200;
// The flat rows: how much dearer the main thread's tick at 2,000,000 columns may be than at
// 200, the longest from the start to the window shown, and a paused game's most CPU.
const double flatTickLimit = 1.3;
const double windowLimitMs = 500;
const double pausedLimitMsPerSecond = 50;
// The load table's level at the caps.
const std::vector<int> capsLoadWidths = {1000000};

// CPU milliseconds of one tick with its display, per screen, and of one floor frame;
// negative when not measured.
struct TickCosts {
    double play = -1;
    double pause = -1;
    double title = -1;
    double floor = -1;
};

// One screen of the real game in real time: medians of its watches, and of the ratios of
// each watch to the in-process ticks timed just before it.
struct RealScreen {
    double cpuMsPerSecond = -1;
    double updatesPerSecond = -1;
    double waitMsPerSecond = -1;
    double ratio = -1;
};

struct LevelResult {
    BenchLevel level;
    TickCosts ticks;
    RealScreen play;
    RealScreen title;
    RealScreen pause;
    double closeMs = -1; // from the close request in play to the game's end
    std::string error;
};

// The load row of one level: in-process load, then closes of the real game while it loads.
struct LoadResult {
    BenchLevel level;
    double loadMs = -1;
    double peakMb = -1;
    double closeInLoadMs = -1;   // the close request sent as the window shows
    double closeInReloadMs = -1; // the close request sent while a save is reloaded
    std::string error;
};

// The flat rows of one level: the main thread's own CPU per tick with D held, in-process; the
// start of the real game with the level named; the real game's CPU while it sits paused.
struct FlatResult {
    BenchLevel level;
    double mainTickMs = -1;
    NamedStart start;
    double pausedMsPerSecond = -1;
    std::string error;
};

double readSetting(const char* name, double fallback, double least) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || value < least) {
        std::fprintf(stderr, "kelvane_bench: ignoring %s=%s (a number, at least %g)\n", name, text,
                     least);
        return fallback;
    }
    return value;
}

std::string cpuModel() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown CPU";
}

// The first figure of /proc/loadavg: how many processes wanted a CPU, over the last minute.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string first;
    file >> first;
    return first.empty() ? "unknown" : first;
}

// What the bench is doing, on standard error, and since when.
void progress(const std::string& what) {
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    std::fprintf(stderr, "kelvane_bench: %3lds %s\n", static_cast<long>(elapsed.count()),
                 what.c_str());
}

std::string number(double value, int decimals) {
    if (value < 0) {
        return "n/a";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// How much dearer `cost` is than `reference`, or negative when either is missing.
double ratio(double cost, double reference) {
    return cost < 0 || reference <= 0 ? -1 : cost / reference;
}

// A screen whose updates fall short of the tick rate is behind: it has no time between
// ticks to rest in, and several ticks may share one update.
bool behind(const RealScreen& screen) {
    return screen.updatesPerSecond >= 0 &&
           screen.updatesPerSecond < keepingUpShare * ticksPerSecond;
}

const LevelResult* findLevel(const std::vector<LevelResult>& results, const std::string& name) {
    for (const LevelResult& result : results) {
        if (result.level.name == name) {
            return &result;
        }
    }
    return nullptr;
}

// A resting screen (the pause screen) displays a picture only when it changes: its updates
// are not its ticks, so it is never behind and has no ratio.
void printRealScreen(const RealScreen& screen, bool resting = false) {
    std::printf(" %7s %8s %7s %5s%c", number(screen.updatesPerSecond, 1).c_str(),
                number(screen.cpuMsPerSecond, 0).c_str(), number(screen.waitMsPerSecond, 0).c_str(),
                resting ? "-" : number(screen.ratio, 2).c_str(),
                !resting && behind(screen) ? '*' : ' ');
}

void printTable(const std::vector<LevelResult>& results) {
    std::printf("\n%-7s %7s %6s | %-31s | %-31s | %-31s | %-31s\n", "", "", "",
                "CPU ms per tick, in-process", "play, real time", "pause, real time",
                "title, real time");
    std::printf("%-7s %7s %6s | %7s %7s %7s %7s", "level", "columns", "walls", "play", "pause",
                "title", "floor");
    for (int screen = 0; screen < 3; ++screen) {
        std::printf(" | %7s %8s %7s %6s", "ticks/s", "CPU ms/s", "wait/s", "ratio");
    }
    std::printf(" | %8s\n", "close ms");
    std::vector<double> floors;
    for (const LevelResult& result : results) {
        const TickCosts& t = result.ticks;
        std::printf("%-7s %7d %6d | %7s %7s %7s %7s |", result.level.name.c_str(),
                    result.level.columns, result.level.walls, number(t.play, 2).c_str(),
                    number(t.pause, 2).c_str(), number(t.title, 2).c_str(),
                    number(t.floor, 2).c_str());
        printRealScreen(result.play);
        std::printf(" |");
        printRealScreen(result.pause, true);
        std::printf(" |");
        printRealScreen(result.title);
        std::printf(" | %8s\n", number(result.closeMs, 0).c_str());
        if (t.floor >= 0) {
            floors.push_back(t.floor);
        }
    }
    std::printf("floor: the background picture drawn and displayed 30 times a second, measured "
                "between the play runs: %s ms per frame (median)\n",
                floors.empty()
                    ? "n/a"
                    : number(median(floors.data(), static_cast<int>(floors.size())), 2).c_str());
    std::printf("real time: ticks/s counts the window's updates, one per tick while the game "
                "keeps its %.1f ticks/s\n",
                ticksPerSecond);
    std::printf("ratio = CPU ms/s / (ticks/s x CPU ms per tick); * = behind, under %.0f%% of "
                "the tick rate: ticks share updates and the ratio overstates\n",
                keepingUpShare * 100);
    std::printf("wait/s = ms per second the game's threads were ready but found every CPU "
                "taken by other programs\n");
    std::printf("pause: a picture that stands still is not displayed again, so its updates "
                "are few and it has no ratio; (n) judges its CPU\n");
    for (const LevelResult& result : results) {
        if (!result.error.empty()) {
            std::printf("%s: %s\n", result.level.name.c_str(), result.error.c_str());
        }
    }
}

// One "name 1.23x" item of a goal line; false when it misses the limit or was not measured.
bool judge(std::string& line, const std::string& name, double value, double limit) {
    line += "  " + name + " " + (value < 0 ? std::string("n/a") : number(value, 2) + "x");
    return value >= 0 && value <= limit;
}

void printGoal(const char* title, const std::string& items, bool pass) {
    std::printf("%s:%s  %s\n", title, items.c_str(), pass ? "PASS" : "FAIL");
}

void printGoals(const std::vector<LevelResult>& results) {
    std::printf("\n");
    const LevelResult* small = findLevel(results, "200");
    const double smallPlay = small != nullptr ? small->ticks.play : -1;
    std::string items;
    bool pass = true;
    for (const char* name : {"10000", "40000"}) {
        const LevelResult* big = findLevel(results, name);
        pass &= judge(items, name, ratio(big != nullptr ? big->ticks.play : -1, smallPlay),
                      levelSizeLimit);
    }
    printGoal("(a) play tick vs 200 columns, at most 1.2x", items, pass);

    items.clear();
    pass = true;
    for (const LevelResult& result : results) {
        // The dense level shows twice the walls of the others: it is there for the close.
        if (result.level.columns == denseColumns) {
            continue;
        }
        pass &= judge(items, result.level.name, ratio(result.ticks.play, result.ticks.floor),
                      floorLimit);
    }
    printGoal("(b) play tick vs floor, at most 1.6x", items, pass);

    // The worst screen speaks for all; one behind or not measured fails the goal.
    items.clear();
    double worst = -1;
    std::string worstName;
    std::string missing;
    std::string late;
    for (const LevelResult& result : results) {
        // The pause screen rests (its CPU is goal (n)); the title's demo moves every tick.
        const RealScreen* screens[1] = {&result.title};
        for (int s = 0; s < 1; ++s) {
            const std::string name = result.level.name + " title";
            const double value = screens[s]->ratio;
            // Behind, there is no time between ticks to judge.
            if (behind(*screens[s])) {
                late += " " + name;
            } else if (value < 0) {
                missing += " " + name;
            } else if (value > worst) {
                worst = value;
                worstName = name;
            }
        }
    }
    pass = missing.empty() && late.empty();
    if (!worstName.empty()) {
        pass &= judge(items, "worst, " + worstName + ":", worst, idleLimit);
    }
    if (!late.empty()) {
        items += "  behind:" + late;
    }
    if (!missing.empty()) {
        items += "  not measured:" + missing;
    }
    printGoal("(c) title CPU per second vs its ticks, at most 1.2x", items, pass);

    const LevelResult* widest = findLevel(results, "40000");
    const double pace = widest != nullptr ? widest->play.updatesPerSecond : -1;
    std::printf("(d) real ticks per second in play at 40000 columns, at least %.0f:  %s  %s\n",
                leastPlayPace, number(pace, 1).c_str(), pace >= leastPlayPace ? "PASS" : "FAIL");

    // The close request in play, answered on every level.
    items.clear();
    pass = true;
    for (const LevelResult& result : results) {
        items += "  " + result.level.name + " " + number(result.closeMs, 0) + " ms";
        pass &= result.closeMs >= 0 && result.closeMs <= closeLimitMs;
    }
    printGoal("(e) close request in play answered within 500 ms", items, pass);
}

void printLoadTable(const std::vector<LoadResult>& results) {
    std::printf("\n%-12s %7s %7s | %8s %8s | %14s %14s\n", "load", "columns", "walls", "load ms",
                "peak MB", "close in load", "close in reload");
    for (const LoadResult& result : results) {
        std::printf("%-12s %7d %7d | %8s %8s | %11s ms %12s ms\n", result.level.name.c_str(),
                    result.level.columns, result.level.walls, number(result.loadMs, 0).c_str(),
                    number(result.peakMb, 0).c_str(), number(result.closeInLoadMs, 0).c_str(),
                    number(result.closeInReloadMs, 0).c_str());
    }
    std::printf("load: the level file read, decoded, checked and scanned into the level's records "
                "in-process, median of %d; peak MB: the most resident memory it added\n",
                repeats);
    std::printf("close in load: build/kelvane sent the close request as its window shows; in "
                "reload: %d ms after its blueprint was touched on the title screen\n",
                reloadCloseDelayMs);
    for (const LoadResult& result : results) {
        if (!result.error.empty()) {
            std::printf("%s: %s\n", result.level.name.c_str(), result.error.c_str());
        }
    }
}

void printLoadGoals(const std::vector<LoadResult>& results) {
    std::string items;
    bool pass = true;
    for (const LoadResult& result : results) {
        // The shipped level is too small for a rate to mean anything; it only has to load.
        if (result.level.columns < 100000) {
            pass &= result.loadMs >= 0;
            continue;
        }
        const double perMillion =
            result.loadMs < 0 ? -1 : result.loadMs * 1e6 / result.level.columns;
        items += "  " + result.level.name + " " + number(perMillion, 0) + " ms";
        pass &= perMillion >= 0 && perMillion <= loadLimitMsPerMillion;
    }
    printGoal("(f) load per million columns, at most 1000 ms", items, pass);
    items.clear();
    pass = true;
    for (const LoadResult& result : results) {
        items += "  " + result.level.name + " " + number(result.closeInLoadMs, 0) + "/" +
                 number(result.closeInReloadMs, 0) + " ms";
        pass &= result.closeInLoadMs >= 0 && result.closeInLoadMs <= closeLimitMs &&
                result.closeInReloadMs >= 0 && result.closeInReloadMs <= closeLimitMs;
    }
    printGoal("(g) close request in load/reload answered within 500 ms", items, pass);
}

void printEditTable(const EditCosts& costs, const std::string& error) {
    std::printf("\n%-5s %7s | %8s %8s %8s | %9s %9s %9s %9s | %10s\n", "edit", "columns", "stroke",
                "undo", "redo", "delete", "insert", "undo ins", "grow ins", "step KB");
    std::printf("%-5s %7d | %8s %8s %8s | %9s %9s %9s %9s | %10s\n", "", costs.columns,
                number(costs.strokeMs, 3).c_str(), number(costs.undoMs, 3).c_str(),
                number(costs.redoMs, 3).c_str(), number(costs.deleteMs, 1).c_str(),
                number(costs.insertMs, 1).c_str(), number(costs.undoInsertMs, 1).c_str(),
                number(costs.growInsertMs, 1).c_str(), number(costs.historyKb, 1).c_str());
    std::printf("edit: ms of the level editor's operations on the widest level, in-process, "
                "median of %d: a stroke of %d line segments (one step), its undo and redo; a "
                "column deleted, inserted and the insert undone; grow ins: a column inserted "
                "that needs a larger buffer; step KB: what the stroke's step holds\n",
                repeats, editStrokeSegments);
    std::printf("\n%-5s %7s | %8s %8s | %9s\n", "live", "columns", "findings", "marks", "open");
    std::printf("%-5s %7d | %8s %8s | %9s\n", "", costs.columns,
                number(costs.findingsMs, 3).c_str(), number(costs.marksMs, 3).c_str(),
                number(costs.openCheckMs, 1).c_str());
    std::printf("live: ms of the live findings on the same level, median of %d (the stroke, undo "
                "and redo above keep them current): findings: the check's lines read after the "
                "stroke; marks: those of %d columns of the view; open: made from the whole level, "
                "as on opening it\n",
                repeats, editViewColumns);
    if (!error.empty()) {
        std::printf("edit: %s\n", error.c_str());
    }
}

// A stroke's undo and redo cost what the stroke cost, and fit in a tick with room to spare.
void printEditGoal(const EditCosts& costs) {
    const double limit = std::max(editUndoLimit * costs.strokeMs, editUndoFloorMs);
    std::string items;
    bool pass = true;
    for (const auto& [name, ms] :
         {std::make_pair("undo", costs.undoMs), std::make_pair("redo", costs.redoMs)}) {
        items += std::string("  ") + name + " " + number(ms, 3) + " ms";
        pass &= ms >= 0 && ms <= limit && ms < tickSlotMs;
    }
    items += "  (stroke " + number(costs.strokeMs, 3) + " ms)";
    printGoal("(h) a stroke's undo and redo at most 2x the stroke (or 1 ms), under a tick", items,
              costs.strokeMs >= 0 && pass);
}

void printEditorTable(const EditorTicks& editor, const std::string& error) {
    std::printf("\n%-7s %7s | %8s %8s %8s | %6s %6s %6s | %6s %6s %6s | %6s %6s %6s | %6s %6s "
                "%6s %8s\n",
                "editor", "columns", "save ms", "open ms", "play ms", "paint", "real", "worst",
                "scroll", "real", "worst", "undo", "real", "worst", "save", "real", "worst",
                "saving");
    std::printf("%-7s %7d | %8s %8s %8s", "", editor.columns, number(editor.saveMs, 0).c_str(),
                number(editor.openMs, 0).c_str(), number(editor.playMs, 0).c_str());
    for (const EditorPhase* phase : {&editor.paint, &editor.scroll, &editor.undo, &editor.save}) {
        std::printf(" | %6s %6s %6s", number(phase->cpuMs, 2).c_str(),
                    number(phase->meanMs, 2).c_str(), number(phase->worstMs, 2).c_str());
    }
    std::printf(" %8s", number(editor.savingMs, 0).c_str());
    std::printf("\neditor: the level editor in its %d x %d window on the widest level, its input "
                "through the door on the game's %d ms rhythm, one run: paint, scroll, undo: CPU ms "
                "per tick (the whole process), then real ms of a tick with its display, mean and "
                "worst; paint: %d ticks of drags, scroll: %d ticks of Right held, End, Home and "
                "the wheel, undo: %d ticks of Ctrl+Z and Ctrl+Y, a stroke each, save: the %d ticks "
                "of Ctrl+S in the window until the level is written beside it, saving: real ms "
                "of that save; save ms: the level written before the window opens, open ms: "
                "--edit reading it back, play ms: Shift+Tab's test-play started on it\n",
                windowWidth, editorHeight, tickSlotMs, editor.paint.ticks, editor.scroll.ticks,
                editor.undo.ticks, editor.save.ticks);
    if (!error.empty()) {
        std::printf("editor: %s\n", error.c_str());
    }
}

// Every editor tick, the slowest too, fits in the game's tick.
void printEditorGoal(const EditorTicks& editor) {
    std::string items;
    bool pass = true;
    for (const auto& [name, phase] :
         {std::make_pair("paint", &editor.paint), std::make_pair("scroll", &editor.scroll),
          std::make_pair("undo", &editor.undo), std::make_pair("save", &editor.save)}) {
        items += std::string("  ") + name + " " + number(phase->worstMs, 1) + " ms";
        pass &= phase->worstMs >= 0 && phase->worstMs < tickSlotMs;
    }
    printGoal("(i) the editor's slowest tick on the widest level, under a tick", items, pass);
    // A test-play starts within the load's own goal: a second a million columns.
    const double playLimit = editor.columns / 1e6 * 1000;
    printGoal("(j) the editor's test-play on the widest level starts within the load's goal",
              "  " + number(editor.playMs, 0) + " ms, at most " + number(playLimit, 0) + " ms",
              editor.playMs >= 0 && editor.playMs <= playLimit);
}

void printReplayTable(const ReplayJump& replay, const std::string& error) {
    std::printf("\n%-7s %7s | %10s %8s %8s\n", "replay", "ticks", "jump ticks", "jump ms",
                "worst ms");
    std::printf("%-7s %7d | %10d %8s %8s\n", "shipped", replay.ticks, replay.jumpTicks,
                number(replay.jumpMs, 1).c_str(), number(replay.worstMs, 1).c_str());
    std::printf("replay: the shipped winning run watched in the game's window in the bench's "
                "process, its time bar clicked from the tick before its last back one more: the "
                "run played again from the fresh start with nothing drawn, then that tick drawn "
                "and displayed; real ms from the click to the display, median and slowest of "
                "%d\n",
                repeats);
    if (!error.empty()) {
        std::printf("replay: %s\n", error.c_str());
    }
}

void printReplayGoal(const ReplayJump& replay) {
    printGoal("(k) a jump back in the shipped winning run, under 200 ms",
              "  " + number(replay.jumpMs, 1) + " ms",
              replay.jumpMs >= 0 && replay.jumpMs < replayJumpLimitMs);
}

void printGhostTable(const GhostTrace& ghost, const std::string& error) {
    std::printf("\n%-7s %7s %8s | %9s %9s %9s\n", "ghost", "run MB", "ticks", "window ms",
                "play ms", "updates/s");
    std::printf("%-7s %7s %8d | %9s %9s %9s\n", "shipped", number(ghost.runMb, 1).c_str(),
                ghost.runTicks, number(ghost.windowMs, 0).c_str(), number(ghost.titleMs, 0).c_str(),
                number(ghost.updatesPerSecond, 1).c_str());
    std::printf("ghost: build/kelvane --ghost with the longest run a run file may hold (a "
                "pointer item every tick for 24 hours, the bot standing): real ms from the start "
                "to the window shown, and to the title screen (play can start); the window's "
                "updates per second while the run is traced, its progress shown. One run.\n");
    if (!error.empty()) {
        std::printf("ghost: %s\n", error.c_str());
    }
}

// The load row of each level: the in-process loads first, each in a child forked before the
// bench opens any window, then the real game closed while it loads and reloads.
std::vector<LoadResult> measureLoads(const std::vector<BenchLevel>& levels) {
    std::vector<LoadResult> results;
    for (const BenchLevel& level : levels) {
        progress("load " + level.name);
        LoadResult result;
        result.level = level;
        if (!timeLoad(level, result.loadMs, result.peakMb, result.error)) {
            result.error = "in-process: " + result.error;
        }
        results.push_back(result);
    }
    for (LoadResult& result : results) {
        progress("close in load and reload, " + result.level.name);
        std::string error;
        if (!timeCloseDuringLoad(KELVANE_GAME_BINARY, result.level, result.closeInLoadMs, error)) {
            result.error += (result.error.empty() ? "" : "; ") + ("close in load: " + error);
        }
        stopRealGame();
        error.clear();
        if (!timeCloseDuringReload(KELVANE_GAME_BINARY, result.level, result.closeInReloadMs,
                                   error)) {
            result.error += (result.error.empty() ? "" : "; ") + ("close in reload: " + error);
        }
        stopRealGame();
    }
    return results;
}

int pairCount() {
    return std::max(1, static_cast<int>(std::lround(realSeconds)));
}

// The flat rows of a level: in-process first, then the real game started with the level named,
// then the real game played and paused, watched as often as the paired screens.
bool measureFlat(const BenchLevel& level, FlatResult& result) {
    std::string& error = result.error;
    if (!enterLevel(level, error) || !startPlay(error)) {
        error = "in-process: " + error;
        return false;
    }
    result.mainTickMs = timeRunningMainThread();
    const bool started = timeNamedStart(KELVANE_GAME_BINARY, level, result.start, error);
    stopRealGame();
    if (!started) {
        error = "the named start: " + error;
        return false;
    }
    if (!startRealGame(KELVANE_GAME_BINARY, level, error) || !bringGameToPlay(error) ||
        !bringGameToPause(error)) {
        error = "the game: " + error;
        return false;
    }
    std::vector<double> paused;
    for (int i = 0; i < pairCount(); ++i) {
        GameWatch watched;
        if (!watchGame(watched, error)) {
            error = "the paused game: " + error;
            return false;
        }
        paused.push_back(watched.cpuMsPerSecond);
    }
    result.pausedMsPerSecond = median(paused.data(), static_cast<int>(paused.size()));
    return true;
}

std::vector<FlatResult> measureFlats(const std::vector<BenchLevel>& levels) {
    std::vector<FlatResult> results;
    for (const BenchLevel& level : levels) {
        progress("flat " + level.name);
        FlatResult result;
        result.level = level;
        measureFlat(level, result);
        stopRealGame();
        results.push_back(result);
    }
    return results;
}

void printFlatTable(const std::vector<FlatResult>& results) {
    const double reference = results.empty() ? -1 : results.front().mainTickMs;
    std::printf("\n%-13s %7s %7s | %12s %6s | %9s %9s | %13s\n", "flat", "columns", "walls",
                "main ms/tick", "ratio", "window ms", "title ms", "paused CPU/s");
    for (const FlatResult& result : results) {
        std::printf("%-13s %7d %7d | %12s %6s | %9s %9s | %10s ms\n", result.level.name.c_str(),
                    result.level.columns, result.level.walls, number(result.mainTickMs, 2).c_str(),
                    number(ratio(result.mainTickMs, reference), 2).c_str(),
                    number(result.start.windowMs, 0).c_str(),
                    number(result.start.titleMs, 0).c_str(),
                    number(result.pausedMsPerSecond, 0).c_str());
    }
    std::printf("main ms/tick: the main thread's own CPU (CLOCK_THREAD_CPUTIME_ID) per tick and "
                "its display in-process with D held, the bot running right, median of %d %.1f s "
                "runs; ratio to the first row\n",
                repeats, runSeconds);
    std::printf("window, title: real ms from the start of build/kelvane \"%s\" to its window "
                "shown, and to its title screen (the level loaded)\n",
                blueprintPath);
    std::printf("paused CPU/s: the real game's CPU (every thread) per second on the pause "
                "screen, median of %d one-second watches\n",
                pairCount());
    std::printf("caps: a level at the caps, about %ld tiles that are not empty, a crate and a "
                "spike ball every %d columns\n",
                capsTiles, generatedFeatureSpacing);
    for (const FlatResult& result : results) {
        if (!result.error.empty()) {
            std::printf("%s: %s\n", result.level.name.c_str(), result.error.c_str());
        }
    }
}

void printFlatGoals(const std::vector<FlatResult>& results) {
    const double reference = results.empty() ? -1 : results.front().mainTickMs;
    const double widest = results.empty() ? -1 : results.back().mainTickMs;
    std::string items;
    const bool flat = judge(items, results.empty() ? "" : results.back().level.name,
                            ratio(widest, reference), flatTickLimit);
    printGoal("(l) main thread's tick at 2,000,000 columns vs 200, at most 1.3x", items, flat);
    items.clear();
    bool pass = !results.empty();
    for (const FlatResult& result : results) {
        items += "  " + result.level.name + " " + number(result.start.windowMs, 0) + " ms";
        pass &= result.start.windowMs >= 0 && result.start.windowMs <= windowLimitMs;
    }
    printGoal("(m) kelvane LEVEL.png shows its window within 500 ms", items, pass);
    items.clear();
    pass = !results.empty();
    for (const FlatResult& result : results) {
        items += "  " + result.level.name + " " + number(result.pausedMsPerSecond, 0) + " ms/s";
        pass &= result.pausedMsPerSecond >= 0 && result.pausedMsPerSecond <= pausedLimitMsPerSecond;
    }
    printGoal("(n) a paused game's CPU, at most 50 ms a second", items, pass);
}

// Medians of a screen's watches, with each watch's ratio to the in-process tick it follows.
void summarise(const std::vector<double>& ticks, const std::vector<GameWatch>& watches,
               RealScreen& real) {
    std::vector<double> cpu, pace, wait, ratios;
    for (std::size_t i = 0; i < watches.size(); ++i) {
        cpu.push_back(watches[i].cpuMsPerSecond);
        pace.push_back(watches[i].updatesPerSecond);
        wait.push_back(watches[i].waitMsPerSecond);
        if (watches[i].updatesPerSecond > 0) {
            ratios.push_back(watches[i].cpuMsPerSecond / (watches[i].updatesPerSecond * ticks[i]));
        }
    }
    const int count = static_cast<int>(watches.size());
    real.cpuMsPerSecond = median(cpu.data(), count);
    real.updatesPerSecond = median(pace.data(), count);
    real.waitMsPerSecond = median(wait.data(), count);
    // A watch without a single update has no ticks to compare with.
    real.ratio = static_cast<int>(ratios.size()) == count ? median(ratios.data(), count) : -1;
}

// The screen both show, in pairs: the game held while the bench times the same screen
// in-process, then the game let go and watched for a second. The in-process ticks and the
// watch meet much the same load from whatever else the machine does, so each pair gives
// one fair ratio of the game's CPU per second to what its ticks alone account for.
bool pairUp(double& tickMs, RealScreen& real, std::string& error) {
    std::vector<double> ticks;
    std::vector<GameWatch> watches;
    freezeGame();
    warmUpScreen();
    for (int i = 0; i < pairCount(); ++i) {
        if (i > 0) {
            freezeGame();
        }
        ticks.push_back(timeScreen());
        thawGame();
        watches.emplace_back();
        if (!watchGame(watches.back(), error)) {
            error = "the game: " + error;
            return false;
        }
    }
    tickMs = median(ticks.data(), static_cast<int>(ticks.size()));
    summarise(ticks, watches, real);
    return true;
}

// The real game in play, watched as often as the paired screens; play was timed
// in-process just before, with the floor.
bool watchPlay(double tickMs, RealScreen& real, std::string& error) {
    std::vector<double> ticks;
    std::vector<GameWatch> watches;
    for (int i = 0; i < pairCount(); ++i) {
        ticks.push_back(tickMs);
        watches.emplace_back();
        if (!watchGame(watches.back(), error)) {
            return false;
        }
    }
    summarise(ticks, watches, real);
    return true;
}

// The level's title, play and pause screens, in-process and in the real game side by side.
// Play is timed in-process, with the floor, while the game is held on its title; then the
// game plays on its own and is watched.
bool playLevel(const BenchLevel& level, LevelResult& result) {
    std::string& error = result.error;
    if (!enterLevel(level, error)) {
        return false;
    }
    if (!startRealGame(KELVANE_GAME_BINARY, level, error)) {
        error = "the game: " + error;
        return false;
    }
    if (!pairUp(result.ticks.title, result.title, error)) {
        return false;
    }
    freezeGame();
    const bool played =
        startPlay(error) && timeScreenAndFloor(result.ticks.play, result.ticks.floor, error);
    thawGame();
    if (!played) {
        error = "in-process: " + error;
        return false;
    }
    if (!bringGameToPlay(error) || !watchPlay(result.ticks.play, result.play, error)) {
        error = "the game: " + error;
        return false;
    }
    if (!pausePlay(error)) {
        error = "in-process: " + error;
        return false;
    }
    if (!bringGameToPause(error)) {
        error = "the game: " + error;
        return false;
    }
    if (!pairUp(result.ticks.pause, result.pause, error)) {
        return false;
    }
    if (!timeClose(result.closeMs, error)) {
        error = "the game: " + error;
        return false;
    }
    return true;
}

int runBench(const std::string& scratch) {
    runSeconds = readSetting("BENCH_RUN_SECONDS", runSeconds, 0.1);
    repeats = static_cast<int>(readSetting("BENCH_REPEATS", repeats, 1));
    realSeconds = readSetting("BENCH_SECONDS", realSeconds, 0.3);
    settleSeconds = readSetting("BENCH_SETTLE_SECONDS", settleSeconds, 0);

    // Xvfb starts afresh whenever its last client leaves, and a connection made meanwhile
    // fails; this one stays open while the windows come and go.
    XInitThreads();
    Display* keepServer = XOpenDisplay(nullptr);
    if (keepServer == nullptr) {
        std::fprintf(stderr, "kelvane_bench: cannot open the X display (run it under "
                             "tests/with-xvfb.sh)\n");
        return 1;
    }

    // BENCH_REPLAY_ONLY=1: the replay row alone, in seconds.
    if (readSetting("BENCH_REPLAY_ONLY", 0, 0) != 0) {
        ReplayJump replay;
        std::string replayError;
        if (!openBenchWindow(KELVANE_SOURCE_DIR)) {
            return 1;
        }
        timeReplayJump(KELVANE_SOURCE_DIR, replay, replayError);
        closeBenchWindow();
        printReplayTable(replay, replayError);
        std::printf("\n");
        printReplayGoal(replay);
        XCloseDisplay(keepServer);
        return 0;
    }
    // BENCH_GHOST_ONLY=1: the ghost row alone, in about a minute.
    if (readSetting("BENCH_GHOST_ONLY", 0, 0) != 0) {
        std::vector<BenchLevel> shipped;
        if (!prepareLevels(scratch, KELVANE_SOURCE_DIR, {}, shipped)) {
            return 1;
        }
        GhostTrace ghost;
        std::string ghostError;
        const std::string before = loadAverage();
        timeGhostTrace(KELVANE_GAME_BINARY, shipped.front(), ghost, ghostError);
        stopRealGame();
        printGhostTable(ghost, ghostError);
        std::printf("load average over 1 minute: %s at the start, %s at the end\n", before.c_str(),
                    loadAverage().c_str());
        XCloseDisplay(keepServer);
        return 0;
    }
    // BENCH_FLAT_ONLY=1: the flat rows alone, in a few minutes.
    if (readSetting("BENCH_FLAT_ONLY", 0, 0) != 0) {
        std::vector<BenchLevel> flatLevels;
        if (!prepareFlatLevels(scratch, KELVANE_SOURCE_DIR, flatLevels) ||
            !openBenchWindow(KELVANE_SOURCE_DIR)) {
            return 1;
        }
        const std::string before = loadAverage();
        const std::vector<FlatResult> flats = measureFlats(flatLevels);
        closeBenchWindow();
        printFlatTable(flats);
        std::printf("load average over 1 minute: %s at the start, %s at the end\n\n",
                    before.c_str(), loadAverage().c_str());
        printFlatGoals(flats);
        XCloseDisplay(keepServer);
        return 0;
    }
    // The edit row needs neither a window nor the levels on disk: measured first, while the
    // bench's memory is its least.
    const std::string editLoadBefore = loadAverage();
    progress("edit");
    EditCosts edit;
    std::string editError;
    timeEditing(edit, editError);
    // The editor's window on the same level, before the levels on disk take their memory.
    progress("editor");
    EditorTicks editor;
    std::string editorError;
    timeEditorTicks(scratch, KELVANE_SOURCE_DIR, editor, editorError);
    // BENCH_EDIT_ONLY=1: the edit rows alone, seconds rather than minutes.
    if (readSetting("BENCH_EDIT_ONLY", 0, 0) != 0) {
        printEditTable(edit, editError);
        printEditorTable(editor, editorError);
        std::printf("load average over 1 minute: %s at the start, %s at the end\n\n",
                    editLoadBefore.c_str(), loadAverage().c_str());
        printEditGoal(edit);
        printEditorGoal(editor);
        XCloseDisplay(keepServer);
        return 0;
    }
    // BENCH_LOAD_ONLY=1: the load row alone, a minute rather than several.
    const bool loadOnly = readSetting("BENCH_LOAD_ONLY", 0, 0) != 0;
    std::vector<BenchLevel> levels;
    std::vector<BenchLevel> loadLevels;
    if (!prepareLevels(scratch, KELVANE_SOURCE_DIR, loadOnly ? std::vector<int>{} : generatedWidths,
                       levels) ||
        !prepareLoadLevels(scratch, KELVANE_SOURCE_DIR, loadWidths, loadLevels) ||
        !prepareCapsLevels(scratch, KELVANE_SOURCE_DIR, capsLoadWidths, loadLevels)) {
        return 1;
    }
    loadLevels.insert(loadLevels.begin(), levels.front());
    if (loadOnly) {
        levels.clear();
    }
    const std::string loadBefore = loadAverage();
    const std::vector<LoadResult> loads = measureLoads(loadLevels);
    if (loadOnly) {
        printLoadTable(loads);
        std::printf("load average over 1 minute: %s at the start, %s at the end\n\n",
                    loadBefore.c_str(), loadAverage().c_str());
        printLoadGoals(loads);
        XCloseDisplay(keepServer);
        return 0;
    }
    if (!openBenchWindow(KELVANE_SOURCE_DIR)) {
        return 1;
    }
    std::printf("Kelvane tick bench: CPU time of the whole process (every thread, the OpenGL "
                "driver's too)\n");
    std::printf("machine: %u CPUs, %s; OpenGL: %s, under Xvfb\n",
                std::thread::hardware_concurrency(), cpuModel().c_str(), rendererName().c_str());
    std::printf("CPU ms per tick: runFrame and display in the bench's process on the game's %d "
                "ms rhythm, %.1f s runs, median of %d\n",
                tickSlotMs, runSeconds, repeats);
    std::printf("real time: build/kelvane on the same level, %d one-second watches per screen, "
                "each %.1f s after an in-process run of that screen for which the game was "
                "held\n",
                pairCount(), settleSeconds);
    progress("started");
    std::fflush(stdout);

    std::vector<LevelResult> results;
    for (const BenchLevel& level : levels) {
        progress("level " + level.name);
        LevelResult result;
        result.level = level;
        playLevel(level, result);
        stopRealGame();
        results.push_back(result);
    }
    std::vector<BenchLevel> flatLevels;
    std::vector<FlatResult> flats;
    // Apart from the load table's levels, whose level at the caps has the same name.
    if (prepareFlatLevels(scratch + "/flat", KELVANE_SOURCE_DIR, flatLevels)) {
        flats = measureFlats(flatLevels);
    }
    progress("replay");
    ReplayJump replay;
    std::string replayError;
    timeReplayJump(KELVANE_SOURCE_DIR, replay, replayError);
    closeBenchWindow();
    progress("ghost");
    GhostTrace ghost;
    std::string ghostError;
    timeGhostTrace(KELVANE_GAME_BINARY, levels.front(), ghost, ghostError);
    stopRealGame();

    printTable(results);
    std::printf("load average over 1 minute: %s at the start, %s at the end (other work on the "
                "machine slows the real-time runs and adds noise)\n",
                loadBefore.c_str(), loadAverage().c_str());
    printLoadTable(loads);
    printFlatTable(flats);
    printEditTable(edit, editError);
    printEditorTable(editor, editorError);
    printReplayTable(replay, replayError);
    printGhostTable(ghost, ghostError);
    printGoals(results);
    printLoadGoals(loads);
    printFlatGoals(flats);
    printEditGoal(edit);
    printEditorGoal(editor);
    printReplayGoal(replay);
    XCloseDisplay(keepServer);
    return 0;
}

pid_t worker = -1;

void forwardSignal(int signal) {
    if (worker > 0) {
        kill(worker, signal);
    }
}

} // namespace

// The measuring runs in a child process; this one only removes the scratch folder once
// the child has ended, however it ended.
int main() {
    std::string folder, why;
    if (!driver::makeScratchFolder("bench", folder, why)) {
        std::fprintf(stderr, "kelvane_bench: %s\n", why.c_str());
        return 1;
    }
    // Installed before the fork, so no signal slips between the two; the child puts the
    // defaults back.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        std::signal(signal, forwardSignal);
    }
    std::fflush(stdout);
    worker = fork();
    if (worker == 0) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            std::signal(signal, SIG_DFL);
        }
        const int code = runBench(folder);
        std::fflush(stdout);
        std::exit(code);
    }
    int status = 0;
    while (worker > 0 && waitpid(worker, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code error;
    fs::remove_all(folder, error);
    if (worker < 0) {
        std::fprintf(stderr, "kelvane_bench: cannot start the measuring process\n");
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
