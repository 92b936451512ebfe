// The recorder: turns what passed the input door into run-file lines, tick by tick.
#include "app/runs/recorder.h"

#include "app/input/door.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "world/level.h"

#include <climits>
#include <fstream>

static std::ofstream recordFile;
// The pointer as the recording last wrote it.
static RunItem lastPointer;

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
    inputTape.clear();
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
    recordFile << runEndText(runSoFar) << std::flush;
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
        item.held = input.held;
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

void recordTickLine() {
    if (inputTape.empty()) {
        return;
    }
    std::vector<RunItem> items;
    for (const Input& input : inputTape) {
        items.push_back(itemOf(input));
    }
    recordFile << runLineText(runTick(), items) << std::flush;
    inputTape.clear();
}
