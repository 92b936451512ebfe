// One loader thread at a time. It reads into loaderRead alone, and the main thread reads that
// only after joining it; the two flags are the only state they share while it runs.
#include "app/platform/level_loader.h"

#include <atomic>
#include <thread>

static std::thread loaderThread;
// Set by the main thread to have the loader give up; read by the loader between rows.
static std::atomic<bool> loaderStop{false};
// Set by the loader as its last act.
static std::atomic<bool> loaderDone{false};
// The loader's result; the main thread's again once the loader is joined.
static LevelRead loaderRead;

static void load(std::string path) {
    readLevel(path, loaderRead, &loaderStop);
    loaderDone.store(true, std::memory_order_release);
}

void beginLevelLoad(const std::string& path) {
    stopLevelLoad();
    loaderStop = false;
    loaderDone = false;
    loaderThread = std::thread(load, path);
}

bool levelLoadUnderway() {
    return loaderThread.joinable();
}

bool levelLoadFinished() {
    return loaderThread.joinable() && loaderDone.load(std::memory_order_acquire);
}

LevelRead takeLevelLoad() {
    if (loaderThread.joinable()) {
        loaderThread.join();
    }
    LevelRead read = std::move(loaderRead);
    loaderRead = LevelRead();
    return read;
}

void stopLevelLoad() {
    if (!loaderThread.joinable()) {
        return;
    }
    loaderStop = true;
    loaderThread.join();
    loaderRead = LevelRead();
}
