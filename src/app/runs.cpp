// The recorder and the player of runs, and --verify. Both work at the doors where the
// outside world enters the game, so a run played back goes through the same rules as the
// keys, focus, clicks and clock readings it was recorded from.
#include "app/runs.h"

#include "app/gamepad.h"
#include "app/script.h"
#include "app/shell.h"
#include "common/input.h"
#include "common/render.h"
#include "common/state.h"
#include "player/player.h"
#include "resources/image_file.h"
#include "ui/demo.h"
#include "ui/screens.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/play.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>

using Key = sf::Keyboard::Key;

std::atomic<RunMode> runMode{NoRun};
int ticksRun = 0;
RunEnd runSoFar;

// Where the run began, in ticksRun: its tick 0.
static int runStartTick = 0;
// The bot was damaged after the last tick, so a damage is counted once.
static bool damagedLastTick = false;

static int runTick() {
    return ticksRun - runStartTick;
}

static void beginRunCount() {
    runStartTick = ticksRun;
    runSoFar = RunEnd{};
    damagedLastTick = false;
}

// The damages before the goal (all of them without one), and the goal's first tick.
static void countRunTick() {
    const bool damaged = damageCountdown != 0;
    if (damaged && !damagedLastTick && runSoFar.goalTick < 0) {
        ++runSoFar.damages;
    }
    damagedLastTick = damaged;
    if (levelWon && runSoFar.goalTick < 0) {
        runSoFar.goalTick = runTick();
    }
    runSoFar.ticks = runTick() + 1;
}

// ---- Recording -------------------------------------------------------------------------

static std::ofstream recordFile;
// What has reached the game since the last tick; written as the tick's line once it ran.
static std::vector<RunItem> pendingItems;
// The pointer as the recording last wrote it.
static RunItem lastPointer;

static std::int32_t recordedClock() {
    RunItem item;
    item.kind = RunItem::Clock;
    item.clock = loopNowMs();
    pendingItems.push_back(item);
    return item.clock;
}

bool openRunRecording(const std::string& path, std::string& error) {
    recordFile.open(path, std::ios::out | std::ios::trunc);
    if (!recordFile) {
        error = "\"" + path + "\": cannot be written";
        return false;
    }
    return true;
}

void startRecording(const std::string& levelName) {
    recordFile << runHeaderText(levelName, levelChecksum) << std::flush;
    pendingItems.clear();
    // No place the pointer can be recorded at: the first tick's line says where it is, so
    // a replay starts with it there and not where the viewer's pointer happens to be.
    lastPointer = RunItem{};
    lastPointer.kind = RunItem::Pointer;
    lastPointer.x = INT_MIN;
    beginRunCount();
    ruleClockReader = recordedClock;
    runMode = RecordingRun;
}

void finishRecording() {
    if (runMode != RecordingRun) {
        return;
    }
    // Key events after the last tick decided nothing; the run ends with that tick.
    recordFile << runEndText(runSoFar) << std::flush;
    recordFile.close();
    ruleClockReader = loopNowMs;
    runMode = NoRun;
}

static void note(const RunItem& item) {
    if (runMode == RecordingRun) {
        pendingItems.push_back(item);
    }
}

void noteKeyRules(RunItem::Kind kind, Key key, const std::vector<Key>& held) {
    RunItem item;
    item.kind = kind;
    item.key = key;
    item.heldWritten = true;
    item.held = held;
    note(item);
}

void noteBlur() {
    RunItem item;
    item.kind = RunItem::Blur;
    note(item);
}

void noteLostPad() {
    RunItem item;
    item.kind = RunItem::PadLost;
    note(item);
}

void noteClick(int x, int y) {
    RunItem item;
    item.kind = RunItem::Click;
    item.x = x;
    item.y = y;
    note(item);
}

// The pointer only changes what is drawn (the buttons' hover colours), but a replay shows
// it too: its record is written whenever it has moved since the last tick.
static void notePointer() {
    RunItem now;
    now.kind = RunItem::Pointer;
    now.outside = mouseState.outside;
    if (!now.outside) {
        now.x = mouseState.x;
        now.y = mouseState.y;
    }
    if (now.outside != lastPointer.outside || now.x != lastPointer.x || now.y != lastPointer.y) {
        lastPointer = now;
        pendingItems.push_back(now);
    }
}

static void writeTickLine() {
    if (!pendingItems.empty()) {
        recordFile << runLineText(runTick(), pendingItems) << std::flush;
        pendingItems.clear();
    }
}

// ---- Playback --------------------------------------------------------------------------

static GameRun playedRun;
static std::size_t nextItem = 0;
static bool handOverAtEnd = false;
// The clock readings the run holds for the tick being played, and how many were used.
static std::vector<std::int32_t> tickReadings;
static std::size_t readingsUsed = 0;
// A reading the run lacks is taken on the scripted schedule: the loop's clock when the run
// began, 34 ms a tick on, one tick more once the tick runs; shifted by how far the last
// reading the run had lay from that schedule.
static std::int32_t clockBase = 0;
static bool insideTick = false;
static std::int32_t clockOffset = 0;
static std::set<Key> playedKeys;
static bool playedFocus = true;
static std::atomic<int> playedPointerX{0};
static std::atomic<int> playedPointerY{0};

// The readers the run stands in for, given back when it stops.
struct Readers {
    bool (*keyDown)(Key);
    std::int32_t (*ruleClock)();
    bool (*focus)();
    sf::Vector2i (*pointer)();
    bool (*button)(sf::Mouse::Button);
    bool (*padConnected)(unsigned);
};
static Readers savedReaders;

static bool playedKeyDown(Key key) {
    return playedKeys.count(key) > 0;
}
static std::int32_t idealClock() {
    return clockBase + (runTick() + (insideTick ? 1 : 0)) * tickSlotMs;
}
static std::int32_t playedClock() {
    if (readingsUsed < tickReadings.size()) {
        const std::int32_t reading = tickReadings[readingsUsed++];
        clockOffset = reading - idealClock();
        return reading;
    }
    return idealClock() + clockOffset;
}
static bool playedFocusReader() {
    return playedFocus;
}
static sf::Vector2i playedPointer() {
    return {playedPointerX, playedPointerY};
}
static bool noButton(sf::Mouse::Button) {
    return false;
}
static bool noPadPlugged(unsigned) {
    return false;
}

static int lastRunTick(const GameRun& run) {
    if (run.endWritten) {
        return run.end.ticks - 1;
    }
    return run.items.empty() ? -1 : run.items.back().tick;
}

void startPlayback(const GameRun& run, bool handOver) {
    playedRun = run;
    nextItem = 0;
    handOverAtEnd = handOver;
    tickReadings.clear();
    readingsUsed = 0;
    clockBase = loopNowMs();
    insideTick = false;
    clockOffset = 0;
    playedKeys.clear();
    playedFocus = true;
    playedPointerX = mouseState.x.load();
    playedPointerY = mouseState.y.load();
    savedReaders = {keyDownReader, ruleClockReader,  focusReader,
                    pointerReader, buttonDownReader, padConnectedReader};
    keyDownReader = playedKeyDown;
    ruleClockReader = playedClock;
    focusReader = playedFocusReader;
    pointerReader = playedPointer;
    buttonDownReader = noButton;
    padConnectedReader = noPadPlugged;
    // A pad plugged in while watching must not add its own presses to the run.
    resetPad();
    beginRunCount();
    runMode = PlayingRun;
}

void stopPlayback() {
    if (runMode != PlayingRun) {
        return;
    }
    keyDownReader = savedReaders.keyDown;
    ruleClockReader = savedReaders.ruleClock;
    focusReader = savedReaders.focus;
    pointerReader = savedReaders.pointer;
    buttonDownReader = savedReaders.button;
    padConnectedReader = savedReaders.padConnected;
    choosePad();
    runMode = NoRun;
}

bool playbackFinished() {
    return runTick() > lastRunTick(playedRun);
}

static void setPointer(int x, int y, bool outside) {
    playedPointerX = outside ? -1 : x;
    playedPointerY = outside ? -1 : y;
    if (!outside) {
        mouseState.x = x;
        mouseState.y = y;
    }
    mouseState.outside = outside;
}

// One item, through the door it came in by.
static void apply(const RunItem& item) {
    switch (item.kind) {
    case RunItem::Press:
    case RunItem::Release:
        if (item.heldWritten) {
            playedKeys = std::set<Key>(item.held.begin(), item.held.end());
        } else if (item.kind == RunItem::Press) {
            playedKeys.insert(item.key);
        } else {
            playedKeys.erase(item.key);
        }
        if (item.kind == RunItem::Press) {
            handleKeyPressed(item.key);
        } else {
            handleKeyReleased(item.key);
        }
        break;
    case RunItem::Tap:
        playedKeys.insert(item.key);
        handleKeyPressed(item.key);
        playedKeys.erase(item.key);
        handleKeyReleased(item.key);
        break;
    case RunItem::Blur:
        playedFocus = false;
        checkFocus();
        playedFocus = true;
        break;
    case RunItem::Pointer:
        setPointer(item.x, item.y, item.outside);
        break;
    case RunItem::Click:
        setPointer(item.x, item.y, false);
        handleMouseClick();
        break;
    case RunItem::PadLost:
        pauseForLostPad();
        break;
    case RunItem::Clock:
        break; // read by the rules through playedClock
    }
}

static void playTickItems() {
    const int tick = runTick();
    tickReadings.clear();
    readingsUsed = 0;
    std::size_t end = nextItem;
    for (; end < playedRun.items.size() && playedRun.items[end].tick == tick; ++end) {
        if (playedRun.items[end].kind == RunItem::Clock) {
            tickReadings.push_back(playedRun.items[end].clock);
        }
    }
    insideTick = false;
    for (; nextItem < end; ++nextItem) {
        apply(playedRun.items[nextItem]);
    }
    insideTick = true;
}

// ---- Around each tick ------------------------------------------------------------------

void beforeTick() {
    if (runMode == RecordingRun) {
        notePointer();
    } else if (runMode == PlayingRun) {
        playTickItems();
    }
}

void afterTick() {
    if (runMode != NoRun) {
        countRunTick();
    }
    if (runMode == RecordingRun) {
        writeTickLine();
    }
    ++ticksRun;
    if (runMode == PlayingRun) {
        // Readings meant for this tick that it did not make are not for the next.
        tickReadings.clear();
        readingsUsed = 0;
        if (handOverAtEnd && playbackFinished()) {
            stopPlayback();
        }
    }
}

// ---- Playing a run without a window ----------------------------------------------------

// KELVANE_REPLAY_TRACE: unset = quiet, "1" = every tick, "FROM:TO" = that range of ticks.
static bool traceWanted(int tick) {
    const char* setting = std::getenv("KELVANE_REPLAY_TRACE");
    if (setting == nullptr || *setting == '\0') {
        return false;
    }
    int from = 0;
    int to = 0;
    if (std::sscanf(setting, "%d:%d", &from, &to) == 2) {
        return tick >= from && tick <= to;
    }
    return true;
}

int playRun(const GameRun& run, int maxTicks, const std::function<bool()>& until,
            const std::function<void(int)>& afterEachTick) {
    startPlayback(run, false);
    int played = 0;
    while (played < maxTicks) {
        tick();
        if (traceWanted(played)) {
            std::cerr << describeBotState(played) << '\n';
        }
        if (afterEachTick) {
            afterEachTick(played);
        }
        ++played;
        if (until && until()) {
            break;
        }
    }
    stopPlayback();
    return played;
}

bool readRunFile(const std::string& path, GameRun& run, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "\"" + path + "\": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!parseRun(text.str(), run, error)) {
        error = "\"" + path + "\": " + error;
        return false;
    }
    return true;
}

// The fresh state start-up leaves, with nothing drawn and the scripted devices in place.
static void startWithoutWindow() {
    useScriptedInput();
    drawer = drawNothing;
    loadLevel();
    onTitleScreen = true;
    paused = false;
    resetDemo();
}

static std::string seconds(int ticks) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << ticks * tickSlotMs / 1000.0;
    return text.str();
}

static std::string damagesText(int damages) {
    return std::to_string(damages) + (damages == 1 ? " damage" : " damages");
}

// How the run ended, in words.
static std::string describeEnd(const RunEnd& end) {
    if (end.goalTick >= 0) {
        return "reached the goal at tick " + std::to_string(end.goalTick) + " (" +
               seconds(end.goalTick + 1) + " seconds of game time) with " +
               damagesText(end.damages);
    }
    return "did not reach the goal: the run ended at tick " + std::to_string(end.ticks) + " (" +
           seconds(end.ticks) + " seconds of game time) with " + damagesText(end.damages);
}

// Whether this playing ended as the recording says it did, in words.
static std::string compareEnds(const GameRun& run, const RunEnd& played) {
    if (!run.endWritten) {
        return "; the run file has no end line to compare with";
    }
    const RunEnd& recorded = run.end;
    const bool bothWon = played.goalTick >= 0 && recorded.goalTick >= 0;
    const bool same =
        bothWon ? played.goalTick == recorded.goalTick && played.damages == recorded.damages
                : played.goalTick < 0 && recorded.goalTick < 0 && played.ticks == recorded.ticks &&
                      played.damages == recorded.damages;
    if (same) {
        return ", as recorded";
    }
    return "; the recording " + describeEnd(recorded);
}

// Without an end line, a run goes on this long after its last line, or to the goal.
constexpr int openEndTicks = 30 * 1000 / tickSlotMs;

int verifyRun(const std::string& runPath, const std::string& path, std::ostream& out,
              std::ostream& err) {
    GameRun run;
    std::string error;
    if (!readRunFile(runPath, run, error)) {
        err << "kelvane: " << error << "\n";
        return 2;
    }
    sf::Image blueprint;
    if (!readPngFile(path, blueprint, error)) {
        err << describeImageProblem(path, error) << "\n";
        return 1;
    }
    levelPath = path;
    startWithoutWindow();
    if (run.checksumWritten && run.checksum != levelChecksum) {
        out << "note: the run was recorded on another level (\"" << run.levelName << "\", checksum "
            << checksumText(run.checksum) << "); playing it on \"" << path << "\" (checksum "
            << checksumText(levelChecksum) << ")\n";
    }
    const int limit = run.endWritten ? run.end.ticks : lastRunTick(run) + 1 + openEndTicks;
    playRun(run, limit, [] { return runSoFar.goalTick >= 0; });
    out << describeEnd(runSoFar) << compareEnds(run, runSoFar) << "\n";
    return runSoFar.goalTick >= 0 ? 0 : 1;
}

std::string describeBotState(int tick) {
    const double levelX = player.x - scrollX;
    // The closest ball whose row the bot's two rows cover, by horizontal gap between boxes.
    double nearestGap = 1e9;
    double nearestX = 0;
    for (const SpikeBall& ball : spikeBalls) {
        if (ball.y + 30 <= player.y || ball.y >= player.y + 60) {
            continue;
        }
        const double gap = std::max(ball.x - (levelX + 30), levelX - (ball.x + 30));
        if (std::abs(gap) < std::abs(nearestGap)) {
            nearestGap = gap;
            nearestX = ball.x;
        }
    }
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << "t=" << tick << " x=" << levelX
        << " col=" << static_cast<int>(std::floor(levelX / 30)) << " y=" << player.y
        << (player.onGround ? " ground" : " air") << " vy=" << player.verticalSpeed
        << " speed=" << player.speed << (player.facingRight ? " >" : " <")
        << (player.carrying ? " carrying" : "") << " scroll=" << scrollX
        << " keys=" << (moveLeftHeld ? "A" : "") << (moveRightHeld ? "D" : "")
        << (jumpHeld ? "W" : "") << (actionRequested ? "_" : "");
    if (nearestGap < 1e9) {
        out << " ball@" << nearestX << " gap=" << nearestGap;
    }
    if (damageCountdown != 0) {
        out << " DAMAGED";
    }
    if (levelWon) {
        out << " WON";
    }
    return out.str();
}
