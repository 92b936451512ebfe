// The recorder: turns what passed the input door into run-file lines, tick by tick, into a
// file beside the target that takes its place at the end, and stops within the limits the
// reader holds a run file to, or when the file cannot be written.
#include "app/runs/recorder.h"

#include "app/input/door.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "game/notices.h"
#include "resources/file_read.h"
#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/shown_text.h"
#include "world/level.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

bool recordingFailed = false;

// The file the run goes into until it ends, and the name the player gave it.
static FileInProgress recordFile;
static std::string recordTarget;
// What follows the run file's own name in the name of the file being written, before six
// random characters: a player who finds one knows it for a run.
static const std::string unfinishedTag = ".recording-";
constexpr std::size_t randomCharacters = 6;
// An existing file is judged by its first lines: a run's level line comes first.
constexpr std::size_t runStartRoom = 4096;
// The pointer as the recording last wrote it.
static RunItem lastPointer;
// What the file holds so far: a recording stops before the reader's cap, keeping room for
// its end line, so every run the game writes reads back.
static long long bytesWritten = 0;
constexpr long long endLineRoom = 64;
// The items the file holds so far, held to the reader's cap alike.
static long long itemsWritten = 0;

// The one line on standard error and the window's notice, when the file fails: the run so
// far is gone, and the file named on the command line is as it was.
static void stopOnFailedWrite(const std::string& problem) {
    abandonFile(recordFile);
    inputTape.clear();
    runMode = NoRun;
    recordingFailed = true;
    std::cerr << describeImageProblem(recordTarget, "the recording stopped: cannot be written (" +
                                                        problem + "); the file is as it was")
              << "\n";
    showNotice("Recording stopped: the run cannot be written (" + problem + ")");
}

static bool write(const std::string& text) {
    std::string problem;
    if (recordFile.fd < 0) {
        return false;
    }
    if (!appendToFile(recordFile, text, problem)) {
        stopOnFailedWrite(problem);
        return false;
    }
    bytesWritten += static_cast<long long>(text.size());
    return true;
}

// Ends the file: the run takes the target's place.
static void closeRun() {
    std::string problem;
    if (recordFile.fd >= 0 && !finishFile(recordFile, problem)) {
        stopOnFailedWrite(problem);
    }
}

// Whether a file's first bytes read as a run: its first line that is not blank or a comment
// is its level line.
static bool readsAsRun(const std::string& start) {
    std::size_t at = 0;
    while (at < start.size()) {
        const std::size_t end = std::min(start.find('\n', at), start.find('\r', at));
        const std::string line = start.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? start.size() : end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        const std::size_t word = line.find_first_of(" \t\"", first);
        return line.compare(first, word == std::string::npos ? word : word - first, "level") == 0;
    }
    return false;
}

std::string recordTargetProblem(const std::string& path, const std::string& level) {
    if (sameFile(path, level)) {
        return "not written over: it is the level being played";
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return "not written over: it is a folder";
        }
        std::string start;
        std::string problem;
        if (!S_ISREG(status.st_mode)) {
            return ""; // a pipe or a device is written in place
        }
        if (!readFileStart(path, runStartRoom, start, problem) || !readsAsRun(start)) {
            return "not written over: it is not a run (its first line that is not a comment is "
                   "not a level line)";
        }
    }
    const std::string folder = std::filesystem::path(linkDestination(path)).parent_path().string();
    if (access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) {
        return errno == EACCES ? "cannot be written: its folder is not writable (permission denied)"
                               : "cannot be written: " + writeProblem(errno);
    }
    return "";
}

void reportUnfinishedRuns(const std::vector<std::string>& folders, std::ostream& err) {
    std::set<std::string> named;
    std::vector<std::string> seen;
    for (const std::string& given : folders) {
        const std::string folder = given.empty() ? "." : given;
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const std::string& other) { return sameFile(folder, other); })) {
            continue;
        }
        seen.push_back(folder);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            const std::size_t tag = name.rfind(unfinishedTag);
            if (tag != std::string::npos && tag > 0 &&
                name.size() == tag + unfinishedTag.size() + randomCharacters &&
                entry.is_regular_file(error)) {
                named.insert((given.empty() ? std::filesystem::path(name) : entry.path()).string());
            }
        }
    }
    for (const std::string& file : named) {
        err << describeImageProblem(file, "an unfinished run, left by a game that ended while "
                                          "recording; rename it to keep it")
            << "\n";
    }
}

bool openRunRecording(const std::string& path, std::string& error) {
    bytesWritten = 0;
    recordingFailed = false;
    recordTarget = path;
    std::string problem;
    if (!beginFile(recordFile, path, unfinishedTag, problem)) {
        error = quotedText(path) + ": cannot be written (" + problem + ")";
        return false;
    }
    return true;
}

void startRecording(const std::string& levelName) {
    inputTape.clear();
    itemsWritten = 0;
    if (!write(runHeaderText(levelName, levelChecksum))) {
        return;
    }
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
        // Nothing was recorded (the window never opened), or the file is already done.
        abandonFile(recordFile);
        return;
    }
    runMode = NoRun;
    // Key events after the last tick decided nothing; the run ends with that tick.
    if (write(runEndText(runSoFar))) {
        closeRun();
    }
}

void recordPointer() {
    // The pointer only changes what is drawn (the buttons' hover colours), but a replay
    // shows it too: its record is written whenever it has moved since the last tick.
    // A click played back puts it where its poll saw it, which the pointer may have left
    // before the main loop decided the click: from there it is written again.
    for (const Input& passed : inputTape) {
        if (passed.kind == Input::Click) {
            lastPointer.outside = false;
            lastPointer.x = passed.x;
            lastPointer.y = passed.y;
        }
    }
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
    case Input::HeldClick:
        break; // never kept: the poll's effects are, and a held click that acts as a Click
    case Input::ButtonPress:
    case Input::ButtonRelease:
    case Input::PointerMove:
    case Input::PointerLeft:
    case Input::Wheel:
    case Input::ViewerKey:
        break; // the editor's and a replay's viewer's, which record nothing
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
    inputTape.clear();
    runMode = NoRun;
    if (!write(runEndText(end))) {
        return;
    }
    closeRun();
    if (recordingFailed) {
        return;
    }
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
    inputTape.clear();
    if (write(line)) {
        itemsWritten += static_cast<long long>(items.size());
    }
}
