// --verify: a run played on a level with no window, as fast as it goes, and how it ended
// said in one line, held against how the recording ended.
#include "app/verify.h"

#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "app/run_level.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "common/state.h"
#include "resources/image_file.h"
#include "resources/shown_text.h"
#include "world/level.h"
#include "world/level_file.h"

#include <SFML/Graphics/Image.hpp>
#include <climits>
#include <iomanip>
#include <ostream>
#include <sstream>

static std::string seconds(int ticks) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << ticks * (tickSlotMs / 1000.0);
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
// The last tick a run can be played to stays far from the end of an int.
static_assert(maxRunTick + 1 + openEndTicks < INT_MAX / tickSlotMs, "a run's ticks fit an int");

int verifyRun(const std::string& runPath, const std::string& givenPath, std::ostream& out,
              std::ostream& err) {
    GameRun run;
    std::string error;
    if (!readRunFile(runPath, run, error)) {
        err << "kelvane: " << error << "\n";
        return 2;
    }
    std::string path = givenPath;
    if (path.empty() && !findRunLevel(run, runPath, path, error)) {
        err << "kelvane: " << error << "\n";
        return 1;
    }
    sf::Image blueprint;
    if (!readPngFile(path, blueprint, error)) {
        err << describeImageProblem(path, error) << "\n";
        return 1;
    }
    levelPath = path;
    startFresh(ScriptedStart);
    if (run.checksumWritten && run.checksum != levelChecksum) {
        // On a file of the run's own name, naming the file twice would say nothing.
        if (recordedUnderThisName(run, path)) {
            out << "note: " << levelChangedText(run, path) << " (checksum "
                << checksumText(run.checksum) << ", now " << checksumText(levelChecksum) << ")\n";
        } else {
            out << "note: the run was recorded on another level (" << quotedText(run.levelName)
                << ", checksum " << checksumText(run.checksum) << "); playing it on "
                << quotedText(path) << " (checksum " << checksumText(levelChecksum) << ")\n";
        }
    }
    const int limit = run.endWritten ? run.end.ticks : lastRunTick(run) + 1 + openEndTicks;
    playRun(run, limit, [] { return runSoFar.goalTick >= 0; });
    out << describeEnd(runSoFar) << compareEnds(run, runSoFar) << "\n";
    return runSoFar.goalTick >= 0 ? 0 : 1;
}
