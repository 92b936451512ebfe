// The recorder: turns what passed the input door into run-file lines, tick by tick, and
// stops within the limits the reader holds a run file to.
#include "app/runs/recorder.h"

#include "app/input/door.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "ui/notice.h"
#include "world/level.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iostream>

static std::ofstream recordFile;
// The pointer as the recording last wrote it.
static RunItem lastPointer;
// What the file holds so far: a recording stops before the reader's cap, keeping room for
// its end line, so every run the game writes reads back.
static long long bytesWritten = 0;
constexpr long long endLineRoom = 64;
// The items the file holds so far, held to the reader's cap alike.
static long long itemsWritten = 0;

static void write(const std::string& text) {
    recordFile << text << std::flush;
    bytesWritten += static_cast<long long>(text.size());
}

bool openRunRecording(const std::string& path, std::string& error) {
    recordFile.open(path, std::ios::out | std::ios::trunc);
    bytesWritten = 0;
    if (!recordFile) {
        error = "\"" + path + "\": cannot be written";
        return false;
    }
    return true;
}

void startRecording(const std::string& levelName) {
    write(runHeaderText(levelName, levelChecksum));
    inputTape.clear();
    itemsWritten = 0;
    // No place the pointer can be recorded at: the first tick's line says where it is, so
    // a replay starts with it there and not where the viewer's pointer happens to be.
    lastPointer = RunItem{};
    lastPointer.kind = RunItem::Pointer;
    lastPointer.x = INT_MIN;
    beginRunCount();
    runMode = RecordingRun;
}

void finishRecording() {
    if (runMode != RecordingRun) {
        return;
    }
    // Key events after the last tick decided nothing; the run ends with that tick.
    write(runEndText(runSoFar));
    recordFile.close();
    runMode = NoRun;
}

void recordPointer() {
    // The pointer only changes what is drawn (the buttons' hover colours), but a replay
    // shows it too: its record is written whenever it has moved since the last tick.
    Input now;
    now.kind = Input::Pointer;
    now.outside = mouseState.outside;
    if (!now.outside) {
        now.x = mouseState.x;
        now.y = mouseState.y;
    }
    if (now.outside != lastPointer.outside || now.x != lastPointer.x || now.y != lastPointer.y) {
        lastPointer.outside = now.outside;
        lastPointer.x = now.x;
        lastPointer.y = now.y;
        inputTape.push_back(now);
    }
}

// An input as the run file writes it.
static RunItem itemOf(const Input& input) {
    RunItem item;
    switch (input.kind) {
    case Input::KeyPress:
    case Input::KeyRelease:
        item.kind = input.kind == Input::KeyPress ? RunItem::Press : RunItem::Release;
        item.key = input.key;
        item.heldWritten = true;
        item.held = keyBits(input.held);
        break;
    case Input::Clock:
        item.kind = RunItem::Clock;
        item.clock = input.ms;
        break;
    case Input::Focus:
        item.kind = RunItem::Blur;
        break;
    case Input::PadLost:
        item.kind = RunItem::PadLost;
        break;
    case Input::Pointer:
    case Input::Click:
        item.kind = input.kind == Input::Pointer ? RunItem::Pointer : RunItem::Click;
        item.x = input.x;
        item.y = input.y;
        item.outside = input.outside;
        break;
    case Input::LeftPress:
    case Input::MousePoll:
        break; // never kept: the poll's effects are
    }
    return item;
}

// Ends the recording before this tick, whose line would break a limit of the reader: the
// end line says the run stopped there, and the game plays on unrecorded.
static void stopRecordingBefore(int tick, const std::string& why) {
    RunEnd end = runSoFar;
    end.ticks = std::max(1, tick);
    if (end.goalTick >= end.ticks) {
        end.goalTick = -1;
    }
    write(runEndText(end));
    recordFile.close();
    inputTape.clear();
    runMode = NoRun;
    const std::string notice = "Recording stopped: " + why;
    std::cerr << "kelvane: " << notice << " (at tick " << tick << ")\n";
    showNotice(notice);
}

void recordTickLine() {
    const int tick = runTick();
    if (tick >= maxRunTick) {
        stopRecordingBefore(tick, "a run lasts at most 24 hours");
        return;
    }
    if (inputTape.empty()) {
        return;
    }
    std::vector<RunItem> items;
    for (const Input& input : inputTape) {
        items.push_back(itemOf(input));
    }
    const std::string line = runLineText(tick, items);
    if (bytesWritten + static_cast<long long>(line.size()) + endLineRoom > maxRunFileBytes) {
        stopRecordingBefore(tick, "the run file reached " +
                                      std::to_string(maxRunFileBytes / (1024 * 1024)) + " MB");
        return;
    }
    if (itemsWritten + static_cast<long long>(items.size()) > maxRunItems) {
        stopRecordingBefore(tick, "a run holds at most " + std::to_string(maxRunItems) + " items");
        return;
    }
    write(line);
    itemsWritten += static_cast<long long>(items.size());
    inputTape.clear();
}
