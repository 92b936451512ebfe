// A jump back in a watched replay, timed as the viewer meets it: the click enters through the
// input door as the window's button event does, the scheduler serves it in the next pass,
// and the window shows the tick.
#include "replay_jump.h"

#include "settings.h"

#include "app/input/door.h"
#include "app/loop/headless.h"
#include "app/loop/replay_viewer.h"
#include "app/loop/start.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "ui/replay_controls.h"
#include "world/level_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The leftmost place on the bar that goes to `tick`.
int barPlaceOf(int tick) {
    int x = 0;
    while (x < windowWidth - 1 && replayBarTickAt(x) < tick) {
        ++x;
    }
    return x;
}

void clickBar(int tick) {
    Input press;
    press.kind = Input::ButtonPress;
    press.button = sf::Mouse::Left;
    press.x = barPlaceOf(tick);
    press.y = windowHeight - 2;
    enterInput(press);
    Input release = press;
    release.kind = Input::ButtonRelease;
    enterInput(release);
}

// The tick whose picture shows.
int shownTick() {
    return runTick() - 1;
}

} // namespace

bool timeReplayJump(const std::string& sourceRoot, ReplayJump& result, std::string& error) {
    std::error_code folderError;
    fs::current_path(sourceRoot, folderError);
    GameRun run;
    if (!readRunFile("level editor/winning run.txt", run, error)) {
        return false;
    }
    levelPath = blueprintPath;
    startFresh(ScriptedStart);
    beginReplay(run);
    result.ticks = lastRunTick(run) + 1;
    // From the tick before the last (the last hands the game over), back one more.
    const int from = lastRunTick(run) - 1;
    const int to = from - 1;
    result.jumpTicks = to + 1;
    std::vector<double> samples;
    for (int i = 0; i < repeats; ++i) {
        clickBar(from);
        tick();
        window->display();
        if (shownTick() != from) {
            error = "the bar went to tick " + std::to_string(shownTick()) + ", not " +
                    std::to_string(from);
            return false;
        }
        const auto start = Clock::now();
        clickBar(to);
        tick();
        window->display();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (shownTick() != to || !playbackViewed()) {
            error = "the jump back went to tick " + std::to_string(shownTick()) + ", not " +
                    std::to_string(to);
            return false;
        }
    }
    stopPlayback();
    result.jumpMs = median(samples.data(), repeats);
    result.worstMs = *std::max_element(samples.begin(), samples.end());
    return true;
}
