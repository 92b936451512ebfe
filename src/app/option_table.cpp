// The option table and the texts made from it: the usage lines, each job's forms with the
// options that go with it, and --help, its options listed between the words before and after.
#include "app/option_table.h"

#include "resources/shown_text.h"

#include <algorithm>
#include <string>

namespace {

// Sets shippedSet and ignores its value; it never fails, since --levels takes no value and so
// never fills `wrong`.
bool takeShippedSet(Plan& plan, const std::string&, std::string&) {
    plan.shippedSet = true;
    return true;
}

// Stores the value as typed. Nothing checks for an earlier --preview, so the last one given
// replaces the others.
bool takePreview(Plan& plan, const std::string& value, std::string&) {
    plan.previewPath = value;
    return true;
}

// Shared by --record, --replay and --verify. It checks runPath rather than the job, so any second
// run option fails, even a repeat of the same one. For example, "--record a.txt --verify b.txt"
// keeps a.txt and reports both paths, each passed through escapedText.
bool takeRun(Plan& plan, const std::string& value, std::string& wrong) {
    if (!plan.runPath.empty()) {
        wrong = "one run at a time: '" + escapedText(plan.runPath) + "' and '" +
                escapedText(value) + "'";
        return false;
    }
    plan.runPath = value;
    return true;
}

// Sets the timer flag and ignores its value; it never fails.
bool takeTimer(Plan& plan, const std::string&, std::string&) {
    plan.timer = true;
    return true;
}

// Stores the ghost's run path as typed; a later --ghost replaces it.
bool takeGhost(Plan& plan, const std::string& value, std::string&) {
    plan.ghostPath = value;
    return true;
}

bool takeFullscreen(Plan& plan, const std::string&, std::string&) {
    plan.fullscreen = true;
    return true;
}

// Only a single digit from 1 to 8 is accepted. "0", "9", "10" and "" all fail with `wrong` left
// empty, so the row's `needs` text is what gets reported.
bool takeScale(Plan& plan, const std::string& value, std::string&) {
    if (value.size() != 1 || value[0] < '1' || value[0] > '8') {
        return false;
    }
    // The digit's distance from '0' is its value: "3" gives 3.
    plan.scale = value[0] - '0';
    return true;
}

// The `needs` text shared by the three run options and --ghost, which all take RUN.txt.
const char* const runFile = "the run file, RUN.txt";

// --help, before and after the options.
const char* const helpIntro =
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
    "\n";

// Follows optionsHelp's list in helpText. The list ends with a newline, so the leading "\n" here
// leaves one blank line after the last option.
const char* const helpRest =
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

} // namespace

// clang-format off
const std::vector<Option> optionTable = {
    {"--levels", nullptr, nullptr, false, "", Job::Play, takeShippedSet,
     {{LevelForm, "[LEVEL.png]"}, {SetForm, "FOLDER | --levels"}}, NoForm, false,
     "play the shipped level set, the folder \"levels\" in the\n"
     "level folder"},
    {"--edit", nullptr, nullptr, false, "", Job::Edit, nullptr, {{EditForm, "--edit [LEVEL.png]"}},
     NoForm, false,
     "open the level editor on LEVEL; a LEVEL that does not\n"
     "exist starts from the template and is made at the\n"
     "first save (Ctrl+S). Tab test-plays it as it is and\n"
     "Tab again returns. Closing with unsaved changes keeps\n"
     "them in .LEVEL.unsaved beside it (or in recovered/ in\n"
     "the player's folder) and asks whether to save; the\n"
     "next --edit offers them back"},
    {"--check", nullptr, nullptr, false, "", Job::Check, nullptr,
     {{NoForm, "--check [LEVEL.png | FOLDER]"}}, NoForm, false,
     "print what LEVEL holds and what is wrong with it, and exit"},
    {"--preview", nullptr, "OUT.png", true, "the picture to write, OUT.png", Job::Preview,
     takePreview, {{NoForm, "--preview OUT.png [LEVEL.png]"}}, NoForm, false,
     "draw the whole of LEVEL into the picture OUT.png (past 16384\n"
     "columns, in strips OUT-1.png, OUT-2.png...), each tile that\n"
     "--check finds fault with marked in magenta, and exit; only\n"
     "a preview kelvane drew is written over, never the level"},
    {"--record", nullptr, "RUN.txt", true, runFile, Job::Record, takeRun,
     {{RecordForm, "--record RUN.txt [LEVEL.png]"}}, NoForm, false,
     "play, and write everything that happens to RUN.txt; only a\n"
     "run is written over, never the level. The run goes into\n"
     "RUN.txt.recording-XXXXXX until it ends; one left by a game\n"
     "that died is named at the next start: rename it to keep it"},
    {"--replay", nullptr, "RUN.txt", true, runFile, Job::Replay, takeRun,
     {{ReplayForm, "--replay RUN.txt [LEVEL.png]"}}, NoForm, false,
     "show the run in RUN.txt as it was played: Space pauses,\n"
     "Right steps while paused, Up and Down change the speed,\n"
     "Left goes back 5 s, Home to the start, a click on the\n"
     "time bar at the bottom jumps there; any other key but\n"
     "F11 takes over and plays on"},
    {"--verify", nullptr, "RUN.txt", true, runFile, Job::Verify, takeRun,
     {{NoForm, "--verify RUN.txt [LEVEL.png]"}, {NoForm, "--verify FOLDER"}}, NoForm, false,
     "play RUN.txt on LEVEL with no window, as fast as it goes, and\n"
     "say where it ended and whether that is how it was recorded"},
    {"--timer", nullptr, nullptr, false, "", Job::Play, takeTimer, {},
     LevelForm | SetForm | RecordForm | ReplayForm, false,
     "show the time since play started (Space or R) in the\n"
     "top-right corner; at the goal, say it and the damages"},
    {"--ghost", nullptr, "RUN.txt", true, runFile, Job::Play, takeGhost, {},
     LevelForm | RecordForm, false,
     "play beside a see-through bot that moves as RUN.txt's did,\n"
     "from the start of play, starting over with each restart"},
    {"--fullscreen", nullptr, nullptr, false, "", Job::Play, takeFullscreen, {}, windowForms,
     true, "play on the whole screen (F11 switches while playing)"},
    {"--scale", nullptr, "N", false, "a whole number from 1 to 8", Job::Play, takeScale, {},
     windowForms, false,
     "play in a window N times as large (1 to 8), or as large as\n"
     "fits the screen"},
    {"--help", "-h", nullptr, false, "", Job::Help, nullptr, {{NoForm, "--help | --version"}},
     NoForm, false, "display this help and exit"},
    {"--version", nullptr, nullptr, false, "", Job::Version, nullptr, {}, NoForm, false,
     "output version information and exit"},
};
// clang-format on

namespace {

// The options in brackets on a usage line of `form`, each followed by a space: those every
// window's job takes first, then the others ("[--fullscreen | --scale N] [--timer] ").
std::string bracketsOn(UsageForm form) {
    // The options' bracket groups for one usage form, built in the table's order within each pass.
    std::string text;
    // True while the option just written opened an "either" group that the next shown option joins
    // with " | ".
    bool orOpen = false;
    // Two passes put the options that go on every window form first. Only --fullscreen and --scale
    // have `bracketed` exactly equal to windowForms, and they come before the options bracketed on
    // some forms only.
    for (const bool everyWindow : {true, false}) {
        for (const Option& option : optionTable) {
            // Skips options not bracketed on `form`, and those belonging to the other pass. NoForm
            // is 0, so its lines get no brackets at all.
            if ((option.bracketed & form) == 0 ||
                (option.bracketed == windowForms) != everyWindow) {
                continue;
            }
            // Tracing LevelForm: --fullscreen writes "[--fullscreen" and leaves the group open,
            // and --scale adds " | --scale N] ". The second pass adds "[--timer] " and "[--ghost
            // RUN.txt] ".
            text += orOpen ? " | " : "[";
            text += option.name;
            if (option.value != nullptr) {
                text += std::string(" ") + option.value;
            }
            // An option without orNext closes the group it is in; one with orNext leaves it open
            // for the next shown option.
            orOpen = option.orNext;
            if (!orOpen) {
                text += "] ";
            }
        }
    }
    return text;
}

} // namespace

// Every table row adds one line per entry in its `usage`, so rows with an empty list, such as
// --timer, add none. The first line written gets "Usage:" and each later one gets "  or:". This
// works because every appended line is non-empty. --levels alone gives two lines: "[LEVEL.png]"
// after the level brackets, and "FOLDER | --levels" after the set's brackets, which lack --ghost.
std::string usageText() {
    std::string text;
    for (const Option& option : optionTable) {
        for (const UsageLine& line : option.usage) {
            text += text.empty() ? "Usage: kelvane " : "  or:  kelvane ";
            text += bracketsOn(line.form) + line.text + "\n";
        }
    }
    return text;
}

namespace {

// --help's column where the options' words start.
constexpr std::size_t helpColumn = 25;

// Writes one entry per table row, in the table's order. Each entry is the names column, then the
// row's help text with each of its lines on a line of its own.
std::string optionsHelp() {
    std::string text;
    for (const Option& option : optionTable) {
        // An alias is shown first as "  -h, --help". Names with no alias get six spaces instead,
        // so they line up with --help.
        std::string names = option.alias != nullptr
                                ? std::string("  ") + option.alias + ", " + option.name
                                : std::string("      ") + option.name;
        if (option.value != nullptr) {
            names += std::string(" ") + option.value;
        }
        // Pads the names to column 25, or to two spaces past the name when it is longer. For
        // example, "      --preview OUT.png" is 23 characters, so it becomes 25 and the words
        // start at the column.
        names.resize(std::max(helpColumn, names.size() + 2), ' ');
        const std::string words = option.help;
        std::size_t from = 0;
        // Each '\n' in the help ends one output line. The first line carries the names, and later
        // lines carry only spaces up to helpColumn.
        for (std::size_t end = words.find('\n'); end != std::string::npos;
             from = end + 1, end = words.find('\n', from)) {
            text += names + words.substr(from, end - from) + "\n";
            names.assign(helpColumn, ' ');
        }
        // The text after the last '\n' ends the entry. When the help holds no '\n', this is the
        // whole text, on the names' own line.
        text += names + words.substr(from) + "\n";
    }
    return text;
}

} // namespace

// Joins the intro, the generated option list and the closing text. The usage lines are not part of
// the result.
std::string helpText() {
    return helpIntro + optionsHelp() + helpRest;
}
