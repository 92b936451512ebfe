// The command line, read the way GNU programs read theirs: options anywhere, "--" before a
// level whose name starts with a dash, --help and --version answered as soon as they are
// read, and a mistake answered with one line, the usage and exit code 2. The line is read by
// the option table into a plan, which is checked and then run.
#include "app/command_line.h"

#include "app/edit/edit_session.h"
#include "app/level_jobs.h"
#include "app/level_set_jobs.h"
#include "app/option_table.h"
#include "app/platform/data_folders.h"
#include "app/platform/window.h"
#include "app/run_level.h"
#include "app/runs/ghost_trace.h"
#include "app/runs/recorder.h"
#include "app/verify.h"
#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/shown_text.h"
#include "ui/notice.h"
#include "world/level.h"
#include "world/level_file.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "unknown"
#endif

namespace {

bool misuse(std::ostream& err, const std::string& what) {
    err << "kelvane: " << what << "\n"
        << usageText() << "Try 'kelvane --help' for more information.\n";
    return false;
}

// The option that asks for `wanted`, as typed.
std::string optionOf(Job wanted) {
    for (const Option& option : optionTable) {
        if (option.job == wanted) {
            return option.name;
        }
    }
    return "";
}

// The option `argument` names, alone or with its value after an '='; nullptr for none.
const Option* optionNamed(const std::string& argument) {
    for (const Option& option : optionTable) {
        if (argument == option.name || (option.alias != nullptr && argument == option.alias) ||
            (option.joined && argument.rfind(std::string(option.name) + "=", 0) == 0)) {
            return &option;
        }
    }
    return nullptr;
}

// Reads argv into the plan, as far as --help or --version; false once a mistake is told.
bool parsePlan(int argc, const char* const* argv, Plan& plan, std::ostream& err) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            plan.levels.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* option = optionNamed(argument);
        if (option == nullptr) {
            return misuse(err, "unrecognized option '" + escapedText(argument) + "'");
        }
        if (option->job == Job::Help || option->job == Job::Version) {
            plan.job = option->job;
            return true;
        }
        if (option->job != Job::Play) {
            if (plan.job != Job::Play && plan.job != option->job) {
                return misuse(err, optionOf(plan.job) + " and " + option->name +
                                       " cannot be used together");
            }
            plan.job = option->job;
        }
        std::string value;
        if (option->value != nullptr) {
            const std::size_t named = std::string(option->name).size();
            value = argument.size() > named ? argument.substr(named + 1)
                    : i + 1 < argc          ? std::string(argv[++i])
                                            : std::string();
        }
        std::string wrong;
        if ((option->value != nullptr && value.empty()) ||
            (option->take != nullptr && !option->take(plan, value, wrong))) {
            return misuse(err, !wrong.empty() ? wrong
                                              : std::string("option '") + option->name +
                                                    "' needs " + option->needs);
        }
    }
    return true;
}

bool endsWithPng(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".png";
}

// What the options say together, judged once the whole line is read, so that a later --help
// still answers; works out whether the job takes a level set. False once a mistake is told.
bool checkPlan(Plan& plan, std::ostream& err) {
    if (plan.job == Job::Help || plan.job == Job::Version) {
        return true;
    }
    if (plan.levels.size() > 1) {
        return misuse(err, "one level at a time: '" + escapedText(plan.levels[0]) + "' and '" +
                               escapedText(plan.levels[1]) + "'");
    }
    const bool ghost = !plan.ghostPath.empty();
    if (ghost && plan.job != Job::Play && plan.job != Job::Record) {
        return misuse(err, "--ghost and " + optionOf(plan.job) + " cannot be used together");
    }
    // A folder is a set of levels, which playing and --check take whole, and --verify in
    // place of its run, each level's run beside it. The jobs of one level refuse a folder
    // as a level they cannot read.
    if (plan.shippedSet && (plan.job != Job::Play || !plan.levels.empty())) {
        return misuse(err, "--levels plays the shipped level set, with no other level or job");
    }
    const bool setJob = plan.job == Job::Play || plan.job == Job::Check;
    plan.levelSet =
        plan.shippedSet || (setJob && !plan.levels.empty() && isLevelSetFolder(plan.levels[0])) ||
        (plan.job == Job::Verify && plan.levels.empty() && isLevelSetFolder(plan.runPath));
    if (ghost && plan.levelSet) {
        return misuse(err, "--ghost races the run of one level, not a level set");
    }
    if (plan.job == Job::Preview && !endsWithPng(plan.previewPath)) {
        return misuse(err, "the preview is a PNG picture: '" + escapedText(plan.previewPath) +
                               "' must end in .png");
    }
    return true;
}

// The jobs that open a window and play: the editor among them, as it test-plays.
bool plays(Job wanted) {
    return wanted == Job::Play || wanted == Job::Record || wanted == Job::Replay ||
           wanted == Job::Edit;
}

// A level the player named is looked at before anything is made or opened: one that cannot be
// read is far more often a typo than a level being painted, and would play as an empty sky.
// Only its file and its header are read here; the loader decodes its pixels once, with the
// window already open, and what only the pixels tell is said there.
bool namedLevelReads(const std::string& path, std::ostream& err) {
    unsigned width = 0;
    unsigned height = 0;
    std::string problem;
    if (!readPngHeader(path, width, height, problem)) {
        err << describeImageProblem(path, problem) << "\n";
        return false;
    }
    return true;
}

// Finds the game's data when the job needs it, and the level it works on: LEVEL, or without
// one the level the game would play (beside it, or the player's own), or for a run "" until
// the level it names is found. False, said on err, when a named level to play cannot be read
// or there is no data to play with.
bool findLevel(const Plan& plan, std::string& path, std::ostream& err) {
    // The editor needs the pictures and may make the player's folder, as playing does; a
    // level it names need not exist yet.
    const bool playing = plays(plan.job);
    if (playing && plan.job != Job::Edit && !plan.levelSet && !plan.levels.empty() &&
        !namedLevelReads(plan.levels[0], err)) {
        return false;
    }
    // The data is looked for only now, so --help, --version and a check of a given level
    // look for nothing; playing and drawing a preview need the pictures. Only playing may
    // make the player's Kelvane folder: a command that reads makes nothing.
    std::string problem;
    if ((playing || plan.job == Job::Preview || plan.levels.empty()) &&
        !locateGameData(playing, problem, err) && playing) {
        err << "kelvane: " << problem << "\n";
        return false;
    }
    const bool runJob = plan.job == Job::Verify || plan.job == Job::Replay;
    path = !plan.levels.empty() ? plan.levels[0] : runJob ? "" : levelPath;
    return true;
}

// --replay's run, and the level it plays on: `path`, or when that is "" the one the run
// names. A run shown on other tiles soon goes its own way, so the viewer hears so first.
int readReplay(Plan& plan, std::string& path, std::ostream& err) {
    std::string error;
    if (!readRunFile(plan.runPath, plan.replay, error)) {
        err << "kelvane: " << error << "\n";
        return exitMisuse;
    }
    if (path.empty() && !findRunLevel(plan.replay, plan.runPath, path, error)) {
        err << "kelvane: " << error << "\n";
        return exitFailed;
    }
    sf::Image blueprint;
    if (!readPngFile(path, blueprint, error)) {
        err << describeImageProblem(path, error) << "\n";
        return exitFailed;
    }
    if (plan.replay.checksumWritten && plan.replay.checksum != tileChecksum(blueprint)) {
        err << "kelvane: note: " << levelChangedText(plan.replay, path)
            << "; it may not go as it did\n";
    }
    return playTheGame;
}

// What playing needs before any window: the replay's run, the set's levels, the ghost's run
// and the recording's file judged; then the level to play is levelPath.
int readyToPlay(Plan& plan, std::string path, std::ostream& err) {
    if (plan.job == Job::Replay) {
        const int answer = readReplay(plan, path, err);
        if (answer != playTheGame) {
            return answer;
        }
    }
    if (plan.levelSet) {
        // The shipped set is played from the player's copy, beside their own level.
        const std::string folder =
            plan.shippedSet ? (std::filesystem::path(levelFolder) / "levels").string() : path;
        if (!openLevelSet(folder, err)) {
            return exitFailed;
        }
        path = levelPath;
    }
    // A recording that a game ended before its end is named each time the game is played,
    // until the player keeps or removes it.
    const bool recording = plan.job == Job::Record;
    reportUnfinishedRuns(
        {levelFolder,
         recording ? std::filesystem::path(linkDestination(plan.runPath)).parent_path().string()
                   : levelFolder},
        err);
    // The ghost's run is read now, before any window, and traced on the level about to be
    // played once the window is open (main).
    if (!plan.ghostPath.empty()) {
        int status = exitFailed;
        if (!readGhostRun(plan.ghostPath, err, status)) {
            return status;
        }
    }
    if (recording) {
        const std::string refused = recordTargetProblem(plan.runPath, path);
        if (!refused.empty()) {
            err << describeImageProblem(plan.runPath, refused) << "\n";
            return exitFailed;
        }
    }
    levelPath = path;
    return playTheGame;
}

// The globals the rest of the program reads for the plan, set here and nowhere else.
void takeUpPlan(const Plan& plan) {
    job = plan.job;
    timerShown = plan.timer;
    fullscreen = plan.fullscreen;
    windowScale = plan.scale;
}

// Does the plan's job, or readies its play; its exit code, or playTheGame.
int runPlan(Plan& plan, std::ostream& out, std::ostream& err) {
    takeUpPlan(plan);
    if (plan.job == Job::Help) {
        out << usageText() << helpText();
        return exitDone;
    }
    if (plan.job == Job::Version) {
        out << "kelvane " KELVANE_VERSION "\n";
        return exitDone;
    }
    if (plan.job == Job::Verify && plan.levelSet) {
        return verifyLevelSet(plan.runPath, out, err);
    }
    std::string path;
    if (!findLevel(plan, path, err)) {
        return exitFailed;
    }
    switch (plan.job) {
    case Job::Check:
        return plan.levelSet ? checkLevelSet(path, out, err) : checkLevel(path, out);
    case Job::Preview:
        return previewLevel(path, plan.previewPath, out, err);
    case Job::Verify:
        return verifyRun(plan.runPath, path, out, err);
    case Job::Edit: {
        // A new level starts from the template shipped beside the player's own level.
        const std::string templatePath =
            (std::filesystem::path(levelPath).parent_path() / "template.png").string();
        return openEditFile(path, templatePath, err) ? playTheGame : exitFailed;
    }
    default:
        return readyToPlay(plan, path, err);
    }
}

} // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   Plan& plan) {
    plan = Plan();
    if (!parsePlan(argc, argv, plan, err) || !checkPlan(plan, err)) {
        return exitMisuse;
    }
    return runPlan(plan, out, err);
}
