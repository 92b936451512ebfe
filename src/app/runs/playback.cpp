// The player of runs: a run's items become inputs again, and its clock readings are handed
// to the rules in the order they were read.
#include "app/runs/playback.h"

#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/input/gamepad.h"
#include "app/input/key_rules.h"
#include "app/runs/progress.h"
#include "common/state.h"
#include "game/notices.h"
#include "ui/replay_controls.h"

#include <algorithm>
#include <cstdint>
#include <set>

using Key = sf::Keyboard::Key;

static GameRun playedRun;
static std::size_t nextItem = 0;
static bool handOverAtEnd = false;
// The clock readings the run holds for the tick being played, and how many were used.
static std::vector<std::int32_t> tickReadings;
static std::size_t readingsUsed = 0;
// A reading the run lacks is taken on the scripted schedule: the loop's clock when the run
// began, 34 ms a tick on, one tick more once the tick runs; shifted by how far the last
// reading the run had lay from that schedule.
static std::int64_t clockBase = 0;
static bool insideTick = false;
static std::int64_t clockOffset = 0;
// The rule keys the run holds down.
static std::set<Key> playedKeys;

// A run's readings may lie anywhere in the clock's range, and the loop's clock anywhere
// when the run began: the schedule is worked out wide and held to what the clock can read.
static std::int64_t idealClock() {
    return clockBase + (std::int64_t{runTick()} + (insideTick ? 1 : 0)) * tickSlotMs;
}

static std::int32_t playedClock() {
    if (readingsUsed < tickReadings.size()) {
        const std::int32_t reading = tickReadings[readingsUsed++];
        clockOffset = reading - idealClock();
        return reading;
    }
    const std::int64_t reading = idealClock() + clockOffset;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(std::max<std::int64_t>(reading, INT32_MIN), INT32_MAX));
}

std::int32_t readRuleClock() {
    Input reading;
    reading.kind = Input::Clock;
    reading.ms = runMode == PlayingRun ? playedClock() : loopNowMs();
    enterInput(reading);
    return reading.ms;
}

int lastRunTick(const GameRun& run) {
    if (run.endWritten) {
        return run.end.ticks - 1;
    }
    return run.items.empty() ? -1 : run.items.back().tick;
}

void startPlayback(const GameRun& run, bool handOver) {
    playedRun = run;
    handOverAtEnd = handOver;
    clockBase = loopNowMs();
    resetReplayControls(lastRunTick(run));
    restartPlayback();
}

void restartPlayback() {
    nextItem = 0;
    tickReadings.clear();
    readingsUsed = 0;
    insideTick = false;
    clockOffset = 0;
    playedKeys.clear();
    // A pad plugged in while watching must not add its own presses to the run.
    resetPad();
    beginRunCount();
    // A replay in the window says so on screen; a run played with no viewer marks nothing.
    replayMarkShown = handOverAtEnd;
    replayMarkMs = 0;
    runMode = PlayingRun;
}

void stopPlayback() {
    if (runMode != PlayingRun) {
        return;
    }
    runMode = NoRun;
    replayMarkShown = false;
    choosePad();
}

bool playbackViewed() {
    return runMode == PlayingRun && handOverAtEnd;
}

bool playbackFinished() {
    return runTick() > lastRunTick(playedRun);
}

// The rule keys the run holds down, as a key event's input carries them.
static std::vector<Key> playedHeld() {
    std::vector<Key> held;
    for (Key key : ruleKeys) {
        if (playedKeys.count(key) > 0) {
            held.push_back(key);
        }
    }
    return held;
}

static void enterKey(Input::Kind kind, Key key) {
    Input input;
    input.kind = kind;
    input.key = key;
    input.held = playedHeld();
    enterInput(input);
}

static void enterPointer(Input::Kind kind, const RunItem& item) {
    Input input;
    input.kind = kind;
    input.x = item.x;
    input.y = item.y;
    input.outside = item.outside;
    enterInput(input);
}

// One item, as the input it was recorded from.
static void apply(const RunItem& item) {
    Input input;
    switch (item.kind) {
    case RunItem::Press:
    case RunItem::Release:
        if (item.heldWritten) {
            const std::vector<Key> held = keysOfBits(item.held);
            playedKeys = std::set<Key>(held.begin(), held.end());
        } else if (item.kind == RunItem::Press) {
            playedKeys.insert(item.key);
        } else {
            playedKeys.erase(item.key);
        }
        enterKey(item.kind == RunItem::Press ? Input::KeyPress : Input::KeyRelease, item.key);
        break;
    case RunItem::Tap:
        playedKeys.insert(item.key);
        enterKey(Input::KeyPress, item.key);
        playedKeys.erase(item.key);
        enterKey(Input::KeyRelease, item.key);
        break;
    case RunItem::Blur:
        input.kind = Input::Focus;
        input.focused = false;
        enterInput(input);
        break;
    case RunItem::Pointer:
        enterPointer(Input::Pointer, item);
        break;
    case RunItem::Click:
        enterPointer(Input::Click, item);
        break;
    case RunItem::PadLost:
        input.kind = Input::PadLost;
        enterInput(input);
        break;
    case RunItem::Clock:
        break; // read by the rules through readRuleClock
    }
}

// A played run stops by a day's worth of ticks, so the mark's milliseconds (under 90
// million) fit an int.
static_assert(maxRunTick == 24 * 60 * 60 * 1000 / tickSlotMs, "a run lasts at most 24 hours");

void playTickItems() {
    const int tick = runTick();
    replayMarkMs = tick * tickSlotMs;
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

void finishPlayedTick() {
    // Readings meant for this tick that it did not make are not for the next.
    tickReadings.clear();
    readingsUsed = 0;
    if (handOverAtEnd && playbackFinished()) {
        stopPlayback();
    }
}
