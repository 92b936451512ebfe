// The command line, read the way GNU programs read theirs: options anywhere, "--" before a
// level whose name starts with a dash, --help and --version answered as soon as they are
// read, and a mistake answered with one line, the usage and exit code 2.
#include "app/command_line.h"

#include "app/edit/edit_session.h"
#include "app/level_set_jobs.h"
#include "app/platform/data_folders.h"
#include "app/platform/window.h"
#include "app/run_level.h"
#include "app/runs/ghost_trace.h"
#include "app/runs/recorder.h"
#include "app/verify.h"
#include "resources/file_read.h"
#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/png_write.h"
#include "resources/shown_text.h"
#include "ui/notice.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_file.h"
#include "world/level_preview.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "unknown"
#endif

namespace {

const char* const usage = "Usage: kelvane [--fullscreen | --scale N] [LEVEL.png]\n"
                          "  or:  kelvane [--fullscreen | --scale N] FOLDER | --levels\n"
                          "  or:  kelvane [--fullscreen | --scale N] --edit [LEVEL.png]\n"
                          "  or:  kelvane [--fullscreen | --scale N] --record RUN.txt [LEVEL.png]\n"
                          "  or:  kelvane [--fullscreen | --scale N] --replay RUN.txt [LEVEL.png]\n"
                          "  or:  kelvane --verify RUN.txt [LEVEL.png]\n"
                          "  or:  kelvane --verify FOLDER\n"
                          "  or:  kelvane --check [LEVEL.png | FOLDER]\n"
                          "  or:  kelvane --preview OUT.png [LEVEL.png]\n";

const char* const help =
    "Play Kelvane, a side-scrolling puzzle platformer, or make, check and preview\n"
    "your own levels.\n"
    "\n"
    "With no LEVEL, play (or with --edit, edit) \"level editor/blueprint.png\"; with\n"
    "--replay or --verify and no LEVEL, the level the run was recorded on, by its\n"
    "file name, beside RUN.txt or else in the level folder. While the game runs it\n"
    "reloads the level each time its file is saved: on the title screen quietly, in\n"
    "play by starting the new level over. What is wrong with a level is told on\n"
    "standard error.\n"
    "\n"
    "A FOLDER in place of LEVEL is a level set: its PNG blueprints are played one\n"
    "after another in the byte order of their names (number them 01, 02 ...), Space\n"
    "on the win screen going on to the next. With --check, each level in it is\n"
    "checked, one line each; --verify FOLDER verifies each NAME.png that has its run,\n"
    "NAME.txt, beside it, one line each. --record, --replay, --edit and --preview\n"
    "take one level, never a FOLDER.\n"
    "\n"
    "      --levels           play the shipped level set, the folder \"levels\" in the\n"
    "                         level folder\n"
    "      --edit             open the level editor on LEVEL; a LEVEL that does not\n"
    "                         exist starts from the template and is made at the\n"
    "                         first save (Ctrl+S). Tab test-plays it as it is and\n"
    "                         Tab again returns. Closing with unsaved changes keeps\n"
    "                         them in .LEVEL.unsaved beside it (or in recovered/ in\n"
    "                         the player's folder) and asks whether to save; the\n"
    "                         next --edit offers them back\n"
    "      --check            print what LEVEL holds and what is wrong with it, and exit\n"
    "      --preview OUT.png  draw the whole of LEVEL into the picture OUT.png (past 16384\n"
    "                         columns, in strips OUT-1.png, OUT-2.png...), each tile that\n"
    "                         --check finds fault with marked in magenta, and exit; only\n"
    "                         a preview kelvane drew is written over, never the level\n"
    "      --record RUN.txt   play, and write everything that happens to RUN.txt; only a\n"
    "                         run is written over, never the level. The run goes into\n"
    "                         RUN.txt.recording-XXXXXX until it ends; one left by a game\n"
    "                         that died is named at the next start: rename it to keep it\n"
    "      --replay RUN.txt   show the run in RUN.txt as it was played: Space pauses,\n"
    "                         Right steps while paused, Up and Down change the speed,\n"
    "                         Left goes back 5 s, Home to the start, a click on the\n"
    "                         time bar at the bottom jumps there; any other key but\n"
    "                         F11 takes over and plays on\n"
    "      --verify RUN.txt   play RUN.txt on LEVEL with no window, as fast as it goes, and\n"
    "                         say where it ended and whether that is how it was recorded\n"
    "      --timer            show the time since play started (Space or R) in the\n"
    "                         top-right corner; at the goal, say it and the damages\n"
    "      --ghost RUN.txt    play beside a see-through bot that moves as RUN.txt's did,\n"
    "                         from the start of play, starting over with each restart\n"
    "      --fullscreen       play on the whole screen (F11 switches while playing)\n"
    "      --scale N          play in a window N times as large (1 to 8), or as large as\n"
    "                         fits the screen\n"
    "  -h, --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "A level is a PNG picture 22 pixels high and as wide as you like, one pixel a tile:\n"
    "black #000000 wall, green #00FF00 goal, brown #7D4B00 crate, red #FF0000 spike-ball\n"
    "track, blue #0000FF the bot's start; any other colour is empty. The colours must match\n"
    "exactly. \"level editor/Level Editor Instructions.txt\" tells the rest.\n"
    "\n"
    "Started in a folder that holds assets/ and \"level editor\", kelvane uses them, and so\n"
    "it does in the folder above its program (a clone's build/kelvane); an installed\n"
    "kelvane reads its pictures beside its program and plays the level in your Kelvane\n"
    "folder, $XDG_DATA_HOME/kelvane (by default ~/.local/share/kelvane), which playing makes.\n"
    "--check, --preview, --verify, --help and --version open no window, need no\n"
    "display and make no folder. --edit opens the editor's window instead of the\n"
    "game's; it goes with --fullscreen or --scale, never with --record, --replay,\n"
    "--verify, --check or --preview.\n"
    "\n"
    "In play: A or Left and D or Right run, W or Up jumps, S or Down falls faster, Space\n"
    "picks up and puts down a crate, Escape pauses, R restarts the level, F11 switches\n"
    "full screen.\n"
    "\n"
    "Exit status:\n"
    " 0  if OK (with --check: the level, or every level of FOLDER, can be played; with\n"
    "    --verify: the run, or every run of FOLDER, reached the goal),\n"
    " 1  if the level cannot be read or, with --check, has no start or no goal, or the\n"
    "    preview or the recording may not be written over or cannot be written, or\n"
    "    with --verify the run did not reach the goal, or the level a run names is found\n"
    "    in neither place, or the window or the display went away during play,\n"
    " 2  if the command line or the run file is wrong.\n";

enum Job { Play, Check, Preview, Verify, Record, Replay, Edit };

const char* const jobOptions[] = {"",         "--check",  "--preview", "--verify",
                                  "--record", "--replay", "--edit"};

int misuse(std::ostream& err, const std::string& what) {
    err << "kelvane: " << what << "\n" << usage << "Try 'kelvane --help' for more information.\n";
    return exitMisuse;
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

int checkLevel(const std::string& path, std::ostream& out) {
    out << "level: " << escapedText(path) << "\n";
    sf::Image image;
    std::string problem;
    if (!readPngFile(path, image, problem)) {
        out << "problem: the file cannot be read: " << problem << "\n"
            << "The level cannot be played.\n";
        return exitFailed;
    }
    const LevelCheck check = checkBlueprint(image);
    out << describeLevel(check.summary);
    if (check.problems.empty()) {
        out << "No problems: the level can be played.\n";
        return exitDone;
    }
    out << "problems:\n";
    for (const std::string& line : problemLines(check.problems)) {
        out << "  " << line << "\n";
    }
    if (!isPlayable(check)) {
        out << "The level cannot be played.\n";
        return exitFailed;
    }
    out << "The level can be played.\n";
    return exitDone;
}

// A preview carries this text chunk, and only a picture that carries it is written over: a
// player's painting, or their level itself, named by a slip of the hand, stays as it was.
const char* const previewMarkKey = "Software";
const char* const previewMarkText = "Kelvane level preview";
// The mark comes before the pixels, within the first few hundred bytes.
constexpr std::size_t previewMarkRoom = 64 * 1024;

// Why the preview may not go to `target`, or "" when it may: a file that stands there and is
// not a preview drawn here, or the level being read.
std::string previewTargetProblem(const std::string& target, const std::string& level) {
    if (sameFile(target, level)) {
        return "it is the level being read";
    }
    struct stat status;
    if (stat(target.c_str(), &status) != 0) {
        return "";
    }
    if (S_ISDIR(status.st_mode)) {
        return "it is a folder";
    }
    std::string start;
    std::string problem;
    if (S_ISREG(status.st_mode) && (!readFileStart(target, previewMarkRoom, start, problem) ||
                                    !pngCarriesText(start, previewMarkKey, previewMarkText))) {
        return "it is not a preview drawn by kelvane, the only pictures --preview writes over";
    }
    return "";
}

int previewLevel(const std::string& path, const std::string& target, std::ostream& out,
                 std::ostream& err) {
    sf::Image blueprint;
    std::string problem;
    if (!readPngFile(path, blueprint, problem)) {
        err << describeImageProblem(path, problem) << "\n";
        return exitFailed;
    }
    // A level too long for one picture goes into OUT-1.png, OUT-2.png and so on; every one
    // of them is judged before the first is drawn.
    const int pictures = previewPictureCount(static_cast<int>(blueprint.getSize().x));
    const std::string stem = target.substr(0, target.size() - 4);
    const auto fileOf = [&](int index) {
        return pictures == 1 ? target : stem + "-" + std::to_string(index + 1) + ".png";
    };
    for (int index = 0; index < pictures; ++index) {
        const std::string refused = previewTargetProblem(fileOf(index), path);
        if (!refused.empty()) {
            err << describeImageProblem(fileOf(index), "not written over: " + refused) << "\n";
            return exitFailed;
        }
    }
    // The preview is drawn whatever is wrong; the painter hears of it as in play.
    reportLevelProblems(path, checkBlueprint(blueprint), err);
    PreviewArt art;
    if (!loadPreviewArt(art, problem)) {
        err << problem << "\n";
        return exitFailed;
    }
    const PreviewScene scene = previewSceneOf(blueprint);
    blueprint = sf::Image(); // a long level's picture is large, and no longer needed
    for (int index = 0; index < pictures; ++index) {
        const sf::Image preview = drawPreviewPicture(scene, art, index);
        std::string bytes;
        if (!encodePng(preview, previewMarkKey, previewMarkText, bytes, problem) ||
            !writeWholeFile(fileOf(index), bytes, problem)) {
            err << describeImageProblem(fileOf(index), "cannot be written (" + problem + ")")
                << "\n";
            return exitFailed;
        }
        out << escapedText(fileOf(index)) << ": " << preview.getSize().x << " x "
            << preview.getSize().y << " pixels\n";
    }
    if (pictures > 1) {
        err << describeImageProblem(
                   path, std::to_string(scene.columns) +
                             " columns, too long for one picture: drawn at 1 pixel a tile, " +
                             std::to_string(maxPreviewWidth) + " columns a picture, into " +
                             quotedText(fileOf(0)) + (pictures == 2 ? " and " : " to ") +
                             quotedText(fileOf(pictures - 1)))
            << "\n";
    }
    return exitDone;
}

// A level the player named is read before anything is made or opened: one that cannot be
// read is far more often a typo than a level being painted, and would play as an empty sky.
bool namedLevelReads(const std::string& path, std::ostream& err) {
    sf::Image blueprint;
    std::string problem;
    if (!readPngFile(path, blueprint, problem)) {
        err << describeImageProblem(path, problem) << "\n";
        return false;
    }
    return true;
}

// --replay's run, and the level it plays on: `path`, or when that is "" the one the run
// names. A run shown on other tiles soon goes its own way, so the viewer hears so first.
int readReplay(const std::string& runPath, std::string& path, std::ostream& err) {
    std::string error;
    if (!readRunFile(runPath, replayRun, error)) {
        err << "kelvane: " << error << "\n";
        return exitMisuse;
    }
    if (path.empty() && !findRunLevel(replayRun, runPath, path, error)) {
        err << "kelvane: " << error << "\n";
        return exitFailed;
    }
    sf::Image blueprint;
    if (!readPngFile(path, blueprint, error)) {
        err << describeImageProblem(path, error) << "\n";
        return exitFailed;
    }
    if (replayRun.checksumWritten && replayRun.checksum != tileChecksum(blueprint)) {
        err << "kelvane: note: " << levelChangedText(replayRun, path)
            << "; it may not go as it did\n";
    }
    replayWanted = true;
    return playTheGame;
}

} // namespace

std::string recordPath;
bool replayWanted = false;
GameRun replayRun;

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Job job = Play;
    std::string target;
    std::string runPath;
    std::string ghostPath;
    std::vector<std::string> levels;
    bool shippedSet = false;
    bool optionsEnded = false;
    const auto setJob = [&job](Job wanted) {
        if (job != Play && job != wanted) {
            return false;
        }
        job = wanted;
        return true;
    };
    const auto clash = [&job, &err](Job wanted) {
        return misuse(err, std::string(jobOptions[job]) + " and " + jobOptions[wanted] +
                               " cannot be used together");
    };
    // An option's value, from "--name=VALUE" or the next argument.
    const auto valueOf = [&](const std::string& argument, const std::string& name, int& i) {
        if (argument != name) {
            return argument.substr(name.size() + 1);
        }
        return i + 1 < argc ? std::string(argv[++i]) : std::string();
    };
    const auto isOption = [](const std::string& argument, const std::string& name) {
        return argument == name || argument.rfind(name + "=", 0) == 0;
    };

    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            levels.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            out << usage << help;
            return exitDone;
        } else if (argument == "--version") {
            out << "kelvane " KELVANE_VERSION "\n";
            return exitDone;
        } else if (isOption(argument, "--ghost")) {
            ghostPath = valueOf(argument, "--ghost", i);
            if (ghostPath.empty()) {
                return misuse(err, "option '--ghost' needs the run file, RUN.txt");
            }
        } else if (argument == "--timer") {
            timerShown = true;
        } else if (argument == "--fullscreen") {
            fullscreen = true;
        } else if (argument == "--scale") {
            const std::string number = i + 1 < argc ? argv[++i] : "";
            if (number.size() != 1 || number[0] < '1' || number[0] > '8') {
                return misuse(err, "option '--scale' needs a whole number from 1 to 8");
            }
            windowScale = number[0] - '0';
        } else if (argument == "--levels") {
            shippedSet = true;
        } else if (argument == "--edit") {
            if (!setJob(Edit)) {
                return clash(Edit);
            }
        } else if (argument == "--check") {
            if (!setJob(Check)) {
                return clash(Check);
            }
        } else if (isOption(argument, "--preview")) {
            if (!setJob(Preview)) {
                return clash(Preview);
            }
            target = valueOf(argument, "--preview", i);
            if (target.empty()) {
                return misuse(err, "option '--preview' needs the picture to write, OUT.png");
            }
        } else if (isOption(argument, "--record") || isOption(argument, "--replay") ||
                   isOption(argument, "--verify")) {
            const Job wanted = isOption(argument, "--record")   ? Record
                               : isOption(argument, "--replay") ? Replay
                                                                : Verify;
            if (!setJob(wanted)) {
                return clash(wanted);
            }
            const std::string earlier = runPath;
            runPath = valueOf(argument, jobOptions[wanted], i);
            if (!earlier.empty() && !runPath.empty()) {
                return misuse(err, "one run at a time: '" + escapedText(earlier) + "' and '" +
                                       escapedText(runPath) + "'");
            }
            if (runPath.empty()) {
                return misuse(err, std::string("option '") + jobOptions[wanted] +
                                       "' needs the run file, RUN.txt");
            }
        } else {
            return misuse(err, "unrecognized option '" + escapedText(argument) + "'");
        }
    }
    // The rest is judged once the whole line is read, so a later --help still answers.
    if (levels.size() > 1) {
        return misuse(err, "one level at a time: '" + escapedText(levels[0]) + "' and '" +
                               escapedText(levels[1]) + "'");
    }
    if (!ghostPath.empty() && job != Play && job != Record) {
        return misuse(err,
                      std::string("--ghost and ") + jobOptions[job] + " cannot be used together");
    }
    // A folder is a set of levels, which playing and --check take whole, and --verify in
    // place of its run, each level's run beside it. The jobs of one level refuse a folder
    // as a level they cannot read.
    if (shippedSet && (job != Play || !levels.empty())) {
        return misuse(err, "--levels plays the shipped level set, with no other level or job");
    }
    const bool setGiven = shippedSet || ((job == Play || job == Check) && !levels.empty() &&
                                         isLevelSetFolder(levels[0]));
    if (!ghostPath.empty() && setGiven) {
        return misuse(err, "--ghost races the run of one level, not a level set");
    }
    if (job == Verify && levels.empty() && isLevelSetFolder(runPath)) {
        return verifyLevelSet(runPath, out, err);
    }
    if (job == Preview && !endsWithPng(target)) {
        return misuse(err, "the preview is a PNG picture: '" + escapedText(target) +
                               "' must end in .png");
    }
    // The editor needs the pictures and may make the player's folder, as playing does; a
    // level it names need not exist yet.
    const bool playing = job == Play || job == Record || job == Replay || job == Edit;
    if (playing && job != Edit && !setGiven && !levels.empty() &&
        !namedLevelReads(levels[0], err)) {
        return exitFailed;
    }
    // The data is looked for only now, so --help, --version and a check of a given level
    // look for nothing; playing and drawing a preview need the pictures. Only playing may
    // make the player's Kelvane folder: a command that reads makes nothing.
    std::string problem;
    if ((playing || job == Preview || levels.empty()) && !locateGameData(playing, problem, err) &&
        playing) {
        err << "kelvane: " << problem << "\n";
        return exitFailed;
    }
    // Without a LEVEL, the level the game would play (beside it, or the player's own); for a
    // run, "" until the level it names is found.
    const bool runJob = job == Verify || job == Replay;
    std::string path = !levels.empty() ? levels[0] : runJob ? "" : levelPath;
    if (job == Check) {
        return setGiven ? checkLevelSet(path, out, err) : checkLevel(path, out);
    }
    if (job == Edit) {
        // A new level starts from the template shipped beside the player's own level.
        const std::string templatePath =
            (std::filesystem::path(levelPath).parent_path() / "template.png").string();
        return openEditFile(path, templatePath, err) ? playTheGame : exitFailed;
    }
    if (job == Preview) {
        return previewLevel(path, target, out, err);
    }
    if (job == Verify) {
        return verifyRun(runPath, path, out, err);
    }
    if (job == Replay) {
        const int answer = readReplay(runPath, path, err);
        if (answer != playTheGame) {
            return answer;
        }
    }
    if (setGiven) {
        // The shipped set is played from the player's copy, beside their own level.
        const std::string folder =
            shippedSet ? (std::filesystem::path(levelFolder) / "levels").string() : path;
        if (!openLevelSet(folder, err)) {
            return exitFailed;
        }
        path = levelPath;
    }
    // A recording that a game ended before its end is named each time the game is played,
    // until the player keeps or removes it.
    reportUnfinishedRuns(
        {levelFolder, job == Record
                          ? std::filesystem::path(linkDestination(runPath)).parent_path().string()
                          : levelFolder},
        err);
    // The ghost's run is read now, before any window, and traced on the level about to be
    // played once the window is open (main).
    if (!ghostPath.empty()) {
        int status = exitFailed;
        if (!readGhostRun(ghostPath, err, status)) {
            return status;
        }
    }
    if (job == Record) {
        const std::string refused = recordTargetProblem(runPath, path);
        if (!refused.empty()) {
            err << describeImageProblem(runPath, refused) << "\n";
            return exitFailed;
        }
        recordPath = runPath;
    }
    levelPath = path;
    return playTheGame;
}
