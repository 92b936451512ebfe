// The command line as main hands it over: --check's report, the preview (a long level's as
// strips), the help and the version, mistakes answered with exit code 2, the level a plain
// argument puts in play or a typo refused before any window, and an installed game's folder
// made by playing alone.
#include "app/command_line.h"
#include "app/platform/data_folders.h"
#include "app/platform/level_loader.h"
#include "app/platform/window.h"
#include "common/state.h"
#include "resources/image_file.h"
#include "support/harness.h"
#include "support/png_bytes.h"
#include "support/scratch_folder.h"
#include "support/scratch_places.h"
#include "ui/notice.h"
#include "world/level.h"
#include "world/level_file.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A room 10 wide: floor, start in column 1; `goal` puts the goal at its right end, and `near`
// paints one pixel a shade off the spike-ball track's red.
std::string writeLevel(const fs::path& folder, const char* name, bool goal, bool near) {
    // A room 10 columns wide and 22 rows tall, white for empty. Row 21 is the floor and the start
    // sits in row 20 above it, which is where the Good case's "start: column 1, row 20" and
    // "walls: 10" lines come from.
    sf::Image level;
    level.create(10, 22, sf::Color::White);
    for (unsigned c = 0; c < 10; ++c) {
        level.setPixel(c, 21, sf::Color::Black);
    }
    level.setPixel(1, 20, sf::Color(0, 0, 255));
    // Without this green pixel the level has no goal. The NoGoal case expects that to fail the
    // check, because the level cannot be won.
    if (goal) {
        level.setPixel(8, 20, sf::Color(0, 255, 0));
    }
    if (near) {
        // (250, 0, 0) is five short of red in one channel. The check reports it as a near colour
        // at column 4, row 7 and reads it as empty, so the level still plays and the exit code
        // stays exitDone.
        level.setPixel(4, 7, sf::Color(250, 0, 0));
    }
    const fs::path path = folder / name;
    level.saveToFile(path.string());
    return path.string();
}

// One row of the check table. Its name also chooses which file the test writes, so a new name
// needs a branch in the test body as well as a row here.
struct CheckCase {
    const char* name;
    int code;
    std::vector<std::string> lines; // lines its report holds, in this order
};

// Lets gtest print a failing parameter as its case name instead of the struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckCommand : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckCommand, ReportsOnStandardOutputAndExitsByWhetherTheLevelPlays) {
    const CheckCase& c = GetParam();
    // ScratchFolder leaves its path empty when the folder could not be made, and the ASSERT ends
    // the case there.
    ScratchFolder scratch("kelvane-cli");
    ASSERT_FALSE(scratch.path.empty());
    const std::string name = c.name;
    // The Missing case falls through to this path, a file that is never written.
    std::string path = (scratch.path / "missing.png").string();
    // Good and NearColour get a goal and NoGoal does not; only NearColour gets the off-red pixel.
    if (name == "Good" || name == "NoGoal" || name == "NearColour") {
        path = writeLevel(scratch.path, "level.png", name != "NoGoal", name == "NearColour");
    } else if (name == "NotAPicture") {
        path = (scratch.path / "notes.png").string();
        // Plain text under a .png name, which the reader identifies as "not a PNG picture (it
        // looks like text)".
        std::ofstream(path) << "just some words\n";
    }

    const CommandOutcome outcome = runKelvane({"--check", path});
    EXPECT_EQ(outcome.code, c.code) << outcome.out;
    // The report goes wholly to standard output, even when the file cannot be read, so standard
    // error must be empty in every case.
    EXPECT_EQ(outcome.err, "");
    std::size_t from = 0;
    // Each wanted line is searched for only from the end of the previous match, so the lines must
    // come in the table's order, with any other lines allowed between them. Appending "\n" makes
    // each one match a whole line's end.
    for (const std::string& line : c.lines) {
        const std::size_t at = outcome.out.find(line + "\n", from);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in order in:\n" << outcome.out;
        from = at + line.size();
    }
    // rfind at position 0 tests "starts with": the report's first line names the level exactly as
    // the path was given.
    EXPECT_EQ(outcome.out.rfind("level: " + path + "\n", 0), 0u) << outcome.out;
}

// The name generator gives each instance its case name (…/Good, …/NoGoal) instead of an index, so
// a failure says which row it was.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckCommand,
    ::testing::Values(
        CheckCase{"Good",
                  exitDone,
                  {"size:        10 columns x 22 rows", "walls:       10", "goal tiles:  1",
                   "crates:      0", "spike balls: 0", "start:       column 1, row 20",
                   "No problems: the level can be played."}},
        CheckCase{"NearColour",
                  exitDone,
                  {"walls:       10", "problems:",
                   "  near colour (250, 0, 0) #FA0000 at column 4, row 7: probably meant red "
                   "(255, 0, 0) #FF0000, a spike-ball track; read as empty",
                   "The level can be played."}},
        CheckCase{"NoGoal",
                  exitFailed,
                  {"goal tiles:  0",
                   "problems:", "  no goal (green (0, 255, 0) #00FF00): the level cannot be won",
                   "The level cannot be played."}},
        CheckCase{"NotAPicture",
                  exitFailed,
                  {"problem: the file cannot be read: not a PNG picture (it looks like text)",
                   "The level cannot be played."}},
        CheckCase{
            "Missing",
            exitFailed,
            {"problem: the file cannot be read: no such file", "The level cannot be played."}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

struct MisuseCase {
    std::vector<std::string> arguments;
    std::string said; // the first line on standard error
};

class Misuse : public ::testing::TestWithParam<MisuseCase> {};

// No scratch folder is made and none of the named files exist. Each misuse must therefore be
// answered from the arguments alone, before any file is looked at.
TEST_P(Misuse, OneLineTheUsageAndExitCodeTwo) {
    const CommandOutcome outcome = runKelvane(GetParam().arguments);
    EXPECT_EQ(outcome.code, exitMisuse);
    EXPECT_EQ(outcome.out, "");
    // Only the first line of standard error is compared. When there is no newline, find gives npos
    // and substr(0, npos) takes the whole text.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), GetParam().said);
    // After the one-line reason, the usage line and the hint to try --help must follow on standard
    // error.
    EXPECT_NE(outcome.err.find("\nUsage: kelvane [--fullscreen | --scale N] [--timer] [--ghost "
                               "RUN.txt] [LEVEL.png]\n"),
              std::string::npos);
    EXPECT_NE(outcome.err.find("Try 'kelvane --help' for more information.\n"), std::string::npos);
}

// The rows cover an unknown option, a missing or empty value (--preview and --preview= alike), a
// bad value (--scale 0 or two, outside 1 to 8), two levels or two runs, and pairs of jobs that
// exclude each other.
INSTANTIATE_TEST_SUITE_P(
    Table, Misuse,
    ::testing::Values(
        MisuseCase{{"--bogus"}, "kelvane: unrecognized option '--bogus'"},
        MisuseCase{{"-x", "level.png"}, "kelvane: unrecognized option '-x'"},
        MisuseCase{{"--preview"},
                   "kelvane: option '--preview' needs the picture to write, OUT.png"},
        MisuseCase{{"--preview="},
                   "kelvane: option '--preview' needs the picture to write, OUT.png"},
        MisuseCase{{"--preview", "out.jpg", "level.png"},
                   "kelvane: the preview is a PNG picture: 'out.jpg' must end in .png"},
        MisuseCase{{"--check", "--preview", "out.png"},
                   "kelvane: --check and --preview cannot be used together"},
        MisuseCase{{"a.png", "b.png"}, "kelvane: one level at a time: 'a.png' and 'b.png'"},
        MisuseCase{{"--scale"}, "kelvane: option '--scale' needs a whole number from 1 to 8"},
        MisuseCase{{"--scale", "0"}, "kelvane: option '--scale' needs a whole number from 1 to 8"},
        MisuseCase{{"--scale", "two"},
                   "kelvane: option '--scale' needs a whole number from 1 to 8"},
        MisuseCase{{"--check", "a.png", "b.png"},
                   "kelvane: one level at a time: 'a.png' and 'b.png'"},
        MisuseCase{{"--record"}, "kelvane: option '--record' needs the run file, RUN.txt"},
        MisuseCase{{"--verify="}, "kelvane: option '--verify' needs the run file, RUN.txt"},
        MisuseCase{{"--verify", "a.txt", "--check"},
                   "kelvane: --verify and --check cannot be used together"},
        MisuseCase{{"--record", "a.txt", "--replay=b.txt"},
                   "kelvane: --record and --replay cannot be used together"},
        MisuseCase{{"--replay", "a.txt", "--replay", "b.txt"},
                   "kelvane: one run at a time: 'a.txt' and 'b.txt'"},
        MisuseCase{{"--ghost"}, "kelvane: option '--ghost' needs the run file, RUN.txt"},
        MisuseCase{{"--check", "--ghost=a.txt"},
                   "kelvane: --ghost and --check cannot be used together"}));

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    // The third argument list shows that --help wins over a job: x.png is never read, since the
    // answer is exitDone with nothing on standard error.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--check", "x.png", "--help"}}) {
        const CommandOutcome help = runKelvane(arguments);
        EXPECT_EQ(help.code, exitDone);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("Usage: kelvane [--fullscreen | --scale N] [--timer] [--ghost "
                                 "RUN.txt] [LEVEL.png]\n",
                                 0),
                  0u)
            << help.out;
        // The six-space piece is how a long-only option stands in the option list, unlike the "
        // -h, " form. "--edit [LEVEL.png]\n" is a usage line that ends with it.
        for (const char* part :
             {"--check ", "--preview OUT.png", "--version", "--edit [LEVEL.png]\n",
              "      --edit   ", "Exit status:", "level editor/blueprint.png"}) {
            EXPECT_NE(help.out.find(part), std::string::npos) << part;
        }
    }
    const CommandOutcome version = runKelvane({"--version"});
    EXPECT_EQ(version.code, exitDone);
    // regex_match must cover the whole output: exactly three dot-separated numbers and one
    // newline.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("kelvane [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

// The usage lines come from the table --help lists the options from: every option listed
// stands on a usage line, as --timer and --ghost once did not.
TEST(CommandLine, TheUsageLinesNameEveryOptionTheHelpLists) {
    const CommandOutcome help = runKelvane({"--help"});
    ASSERT_EQ(help.code, exitDone);
    std::string usage;
    std::vector<std::string> listed;
    std::istringstream lines(help.out);
    // Group 2 captures the long name, whether the line starts with a short form ("  -h, ") or with
    // six spaces. Only lowercase letters are captured after the dashes.
    const std::regex optionLine("(  -[a-z], |      )(--[a-z]+).*");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // "Usage:" and the "  or:" lines that follow it are gathered into one text, so an option
        // may stand on any of them.
        if (line.rfind("Usage: kelvane ", 0) == 0 || line.rfind("  or:  kelvane ", 0) == 0) {
            usage += line + "\n";
        } else if (std::regex_match(line, match, optionLine)) {
            listed.push_back(match[2].str());
        }
    }
    // A floor of 13 options means a help layout the regex no longer recognises fails here, instead
    // of passing with nothing to check.
    EXPECT_GE(listed.size(), 13u) << help.out;
    for (const std::string& option : listed) {
        // The option must be bounded by '[' or a space before it and by ']', a space or a newline
        // after it. So "[--timer]" counts for --timer, and a longer option with the same beginning
        // does not.
        EXPECT_TRUE(std::regex_search(usage, std::regex("(\\[| )" + option + "(\\]| |\n)")))
            << option << " is on no usage line:\n"
            << usage;
    }
}

// The plan is one job and the flags that go with it, and the game reads them where it
// always has: the timer in the notices, full screen and the scale in the window.
TEST(CommandLine, ThePlanIsOneJobWithTheFlagsThatGoWithIt) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"S G"}));
    // Each case lists the arguments, the job expected, and the values left in the globals
    // timerShown, fullscreen and windowScale; unnamed flags stay at false, false and 1.
    const struct {
        std::vector<std::string> arguments;
        Job job;
        bool timer;
        bool fullscreen;
        int scale;
    } cases[] = {
        {{}, Job::Play, false, false, 1},
        {{"--timer", "--scale", "3"}, Job::Play, true, false, 3},
        {{"--fullscreen", "--record", "new run.txt", "--timer"}, Job::Record, true, true, 1},
        {{"--scale", "8", "--replay=level editor/winning run.txt"}, Job::Replay, false, false, 8},
    };
    // The replay case reads this file, so it must exist as a run; its level line names
    // blueprint.png.
    writeText(places.work / "level editor" / "winning run.txt",
              "level \"blueprint.png\"\n0 Space\n");
    for (const auto& c : cases) {
        const CommandOutcome outcome = runKelvane(c.arguments);
        // playTheGame means the arguments were accepted for a job that goes on to the window; the
        // plan and globals are only meaningful then.
        ASSERT_EQ(outcome.code, playTheGame) << outcome.err;
        EXPECT_EQ(outcome.plan.job, c.job);
        // The global job is checked beside the plan's, as the game reads the global.
        EXPECT_EQ(job, c.job);
        EXPECT_EQ(timerShown, c.timer);
        EXPECT_EQ(fullscreen, c.fullscreen);
        EXPECT_EQ(windowScale, c.scale);
        // No case above names --levels, so none sets levelSet; the call below is the contrast.
        EXPECT_FALSE(outcome.plan.levelSet);
    }
    const CommandOutcome shipped = runKelvane({"--levels", "--timer"});
    EXPECT_TRUE(shipped.plan.levelSet);
    EXPECT_TRUE(shipped.plan.shippedSet);
    // The last case leaves windowScale at 8, so the globals are put back to their defaults before
    // the next test runs.
    fullscreen = false;
    windowScale = 1;
}

TEST(CommandLine, APlainArgumentIsTheLevelToPlay) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"S G"}));
    fs::create_directory(places.work / "levels");
    ASSERT_TRUE(blueprintFromRows({"S  G"}).saveToFile((places.work / "levels/mine.png").string()));
    // Copies whose names look like options, to show how the parser tells a level from a flag.
    for (const char* name : {"-odd.png", "-"}) {
        fs::copy_file(places.work / "levels/mine.png", places.work / name);
    }
    const struct {
        std::vector<std::string> arguments;
        std::string level;
    } cases[] = {
        {{}, blueprintPath},
        {{"levels/mine.png"}, "levels/mine.png"},
        {{"--", "-odd.png"}, "-odd.png"},
        {{"-"}, "-"},
    };
    // With no argument the level is blueprintPath. After "--", "-odd.png" is a name and not an
    // unrecognised option, and a lone "-" is a name as well.
    for (const auto& c : cases) {
        const CommandOutcome outcome = runKelvane(c.arguments);
        EXPECT_EQ(outcome.code, playTheGame);
        EXPECT_EQ(levelPath, c.level);
        // Both streams are joined so that one comparison shows that neither says anything.
        EXPECT_EQ(outcome.out + outcome.err, "");
    }
}

// A typo in a level's name would open the game on an empty sky where the bot falls for
// ever: a level the player named and that cannot be read ends it before anything opens.
TEST(CommandLine, ANamedLevelThatCannotBeReadEndsItBeforeAnyWindow) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"S G"}));
    writeText(places.work / "notes.png", "just some words\n");
    writeText(places.work / "run.txt", "0 Space\n");
    // A header claiming one column past maxPictureWidth, so the width alone refuses it with the
    // "too large" line listed below.
    const Bytes wide = headerOnlyPng(maxPictureWidth + 1, 22);
    writeText(places.work / "wide.png", std::string(wide.begin(), wide.end()));
    // This snapshot, compared after the loop, shows that no refused start made anything, not even
    // "new run.txt" for --record.
    const std::set<std::string> before = everythingUnder(places.root);
    const struct {
        std::vector<std::string> job;
        std::string level;
        std::string why; // what the one line ends with
    } cases[] = {
        {{}, "levle.png", "no such file"},
        {{"--record", "new run.txt"}, "levle.png", "no such file"},
        {{"--replay", "run.txt"}, "levle.png", "no such file"},
        {{}, "notes.png", "not a PNG picture (it looks like text)"},
        {{"--record=new run.txt"}, "level editor", "not a regular file (it is a folder)"},
        {{}, "wide.png", "too large (more than 2000000 pixels wide)"},
    };
    // Each case adds the level after its job's arguments; "levle.png" is a misspelt name, and
    // "level editor" is a folder given as a level.
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.job;
        arguments.push_back(c.level);
        const CommandOutcome outcome = runKelvane(arguments);
        EXPECT_EQ(outcome.code, exitFailed) << c.level;
        // Exactly one line: the program's name, the level quoted as typed, the reason, and a
        // newline.
        EXPECT_EQ(outcome.err, "kelvane: \"" + c.level + "\": " + c.why + "\n");
    }
    // No refused case got as far as making a window.
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(everythingUnder(places.root), before);

    // The shipped default keeps its way: unreadable, it still opens the game, empty.
    fs::remove(places.work / blueprintPath);
    // With the default blueprint removed, a start with no argument still plays, on the default
    // path.
    const CommandOutcome shipped = runKelvane({});
    EXPECT_EQ(shipped.code, playTheGame) << shipped.err;
    EXPECT_EQ(levelPath, blueprintPath);
}

// Before the window a named level is read only as far as its header: one damaged past it goes
// on to the window, and the loader's one decode finds what is wrong; the jobs that need no
// window still refuse it on the terminal.
TEST(CommandLine, ANamedLevelIsReadToItsHeaderBeforeTheWindowAndDecodedOnceAfter) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"S G"}));
    // A good level, with one bit flipped halfway into its first IDAT chunk's data. The header
    // stays valid while the picture's data is damaged: for 100 bytes of data the flip lands 50
    // bytes past dataStart().
    const std::string good = writeLevel(places.work, "room.png", true, false);
    std::ifstream in(good, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ChunkSpan idat = firstChunk(chunksOf(bytes), "IDAT");
    bytes = flipBit(bytes, idat.dataStart() + idat.length / 2);
    writeText(places.work / "damaged.png", std::string(bytes.begin(), bytes.end()));

    for (const std::string& level : {good, std::string("damaged.png")}) {
        for (const std::vector<std::string>& job :
             {std::vector<std::string>{}, {"--record", "new run.txt"}}) {
            std::vector<std::string> arguments = job;
            arguments.push_back(level);
            // The decode counter is unchanged by runKelvane, for the good level and the damaged
            // one alike, so the command line read headers only.
            const long decodes = picturesDecoded.load();
            const CommandOutcome outcome = runKelvane(arguments);
            EXPECT_EQ(outcome.code, playTheGame) << level << outcome.err;
            EXPECT_EQ(outcome.err, "");
            EXPECT_EQ(picturesDecoded.load(), decodes) << level;

            // The loader's read is the one decode, and it raises the count by exactly one.
            beginLevelLoad(levelPath);
            const LevelRead read = takeLevelLoad();
            EXPECT_EQ(picturesDecoded.load(), decodes + 1) << level;
            const std::string problem = unplayableProblem(read);
            // Only the damaged file's problem starts with "damaged (IDAT: "; the good one's does
            // not.
            EXPECT_EQ(problem.rfind("damaged (IDAT: ", 0) == 0, level == "damaged.png") << problem;
        }
    }

    // --check and --preview need no window, so they decode now and refuse the damage on the
    // terminal. The preview writes no picture.
    const CommandOutcome checked = runKelvane({"--check", "damaged.png"});
    EXPECT_EQ(checked.code, exitFailed);
    EXPECT_NE(checked.out.find("cannot be read: damaged (IDAT: "), std::string::npos)
        << checked.out;
    const CommandOutcome drawn =
        runKelvane({"--preview", (places.work / "look.png").string(), "damaged.png"});
    EXPECT_EQ(drawn.code, exitFailed);
    EXPECT_EQ(drawn.err.rfind("kelvane: \"damaged.png\": damaged (IDAT: ", 0), 0u) << drawn.err;
    EXPECT_FALSE(fs::exists(places.work / "look.png"));
}

// --record judges its file before anything is opened: a run is written over, a new file
// made, and anything else refused with one line naming why, the file untouched.
TEST(CommandLine, RecordRefusesWhatIsNotARunTheLevelAndAFolderItCannotWriteIn) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"S G"}));
    // A comment line, a blank line and an indented level line: still a run, since its first line
    // that is not a comment is a level line, so it may be written over.
    writeText(places.work / "old run.txt", "# mine\n\n  level \"blueprint.png\"\n0 Space\n");
    writeText(places.work / "hand run.txt", "# no level line\n0 Space\n");
    writeText(places.work / "notes.txt", "shopping: milk\n");
    // Only a PNG signature: a picture's start, yet refused as not a run like the text files.
    writeText(places.work / "level editor" / "template.png", "\x89PNG\r\n\x1a\n");
    // A relative link to the level being played, which is refused like the level itself.
    fs::create_symlink(blueprintPath, places.work / "link.txt");
    const std::set<std::string> before = everythingUnder(places.root);
    const std::string notARun = "not written over: it is not a run (its first line that is "
                                "not a comment is not a level line)";
    const struct {
        std::string target;
        std::string why; // "" when the game is played
    } cases[] = {
        {"old run.txt", ""},
        {"new run.txt", ""},
        {"/dev/null", ""}, // written in place
        {"hand run.txt", notARun},
        {"notes.txt", notARun},
        {"level editor/template.png", notARun},
        {blueprintPath, "not written over: it is the level being played"},
        {"link.txt", "not written over: it is the level being played"},
        {"level editor", "not written over: it is a folder"},
        {"no such folder/run.txt", "cannot be written: no such folder"},
    };
    for (const auto& c : cases) {
        // Each target is the only argument after --record, so the level is the default blueprint.
        const CommandOutcome outcome = runKelvane({"--record", c.target});
        EXPECT_EQ(outcome.code, c.why.empty() ? playTheGame : exitFailed) << c.target;
        EXPECT_EQ(outcome.err,
                  c.why.empty() ? "" : "kelvane: \"" + c.target + "\": " + c.why + "\n");
        if (c.why.empty()) {
            EXPECT_EQ(outcome.plan.job, Job::Record);
            EXPECT_EQ(outcome.plan.runPath, c.target);
        }
    }
    // Even the accepted targets are left as they were: runKelvane makes no new run.txt and empties
    // no old run.
    EXPECT_EQ(everythingUnder(places.root), before);
}

// A recording that a game ended before its end stays beside the run file; every start that
// plays names each such file in the level folder, and with --record those beside the run.
TEST(CommandLine, UnfinishedRecordingsAreNamedAtEveryStartThatPlays) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"S G"}));
    fs::create_directory(places.work / "runs");
    // Unfinished recordings are named as the run file plus ".recording-" and a random part. The
    // third file has an empty part and is never named.
    writeText(places.work / "level editor" / "winning run.txt.recording-k2Xq9Z", "level");
    writeText(places.work / "runs" / "my run.txt.recording-Ab3dE6", "level");
    writeText(places.work / "runs" / "my run.txt.recording-", "not one: no random part");
    const std::string tail =
        "\": an unfinished run, left by a game that ended while recording; rename it to keep it\n";
    const std::string inLevelFolder =
        "kelvane: \"level editor/winning run.txt.recording-k2Xq9Z" + tail;
    // A plain start names only the one in the level folder.
    const CommandOutcome played = runKelvane({});
    EXPECT_EQ(played.code, playTheGame);
    EXPECT_EQ(played.err, inLevelFolder);
    // With --record, the ones beside the run file are named after the level folder's.
    const CommandOutcome recorded = runKelvane({"--record", "runs/my run.txt"});
    EXPECT_EQ(recorded.code, playTheGame);
    EXPECT_EQ(recorded.err, inLevelFolder + "kelvane: \"runs/my run.txt.recording-Ab3dE6" + tail);
    // --check is not a start that plays, so it names none.
    const CommandOutcome checked = runKelvane({"--check"});
    EXPECT_EQ(checked.err, "");
}

// An installed game: its data in PREFIX/share/kelvane, started from a folder of no
// importance, with the player's Kelvane folder (by XDG_DATA_HOME) not yet made or holding
// the player's own blueprint.
struct FolderCase {
    const char* name;
    std::vector<std::string> arguments; // "OUT" stands for a picture in the working folder
    bool ownLevel;                      // the player's folder holds their blueprint
    int code;
    bool makesFolder;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class InstalledGameFolder : public ::testing::TestWithParam<FolderCase> {};

// The level is read from the shipped data or the player's own folder, and only jobs that play may
// make that folder.
TEST_P(InstalledGameFolder, OnlyPlayingMakesTheKelvaneFolder) {
    const FolderCase& c = GetParam();
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const fs::path prefix = places.root / "prefix";
    const fs::path shipped = prefix / "share" / "kelvane";
    layOutGameData(shipped, blueprintFromRows({"", "", "S  G", "####"}));
    // Beside the blueprint, a shipped file that a player's folder would be given too.
    writeText(shipped / "level editor" / "Kelvane.gpl", "GIMP Palette\n");
    // The program's place sets PREFIX, so the shipped data is looked for under
    // prefix/share/kelvane.
    programFile = (prefix / "bin" / "kelvane").string();
    const fs::path own = places.dataHome / "kelvane" / blueprintPath;
    if (c.ownLevel) {
        fs::create_directories(own.parent_path());
        // The player's blueprint is a column wider than the shipped one, so the two pictures
        // differ.
        ASSERT_TRUE(blueprintFromRows({"", "", "S   G", "#####"}).saveToFile(own.string()));
    }
    writeText(places.work / "run.txt", "0 Space +D\n");
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
        // "OUT" becomes look.png in the working folder.
        argument = argument == "OUT" ? (places.work / "look.png").string() : argument;
    }
    // Only places.home is compared, which is where the player's folder is made.
    const std::set<std::string> before = everythingUnder(places.home);

    const CommandOutcome outcome = runKelvane(arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.out << outcome.err;
    // For example, Check with no own level reads shipped/blueprintPath, while Play makes the
    // folder and reads the player's copy.
    EXPECT_EQ(levelPath, (c.ownLevel || c.makesFolder ? own : shipped / blueprintPath).string());
    if (c.makesFolder) {
        // The new folder holds the blueprint as level editor/blueprint.png.
        EXPECT_TRUE(fs::exists(places.dataHome / "kelvane" / "level editor" / "blueprint.png"));
    } else {
        EXPECT_EQ(everythingUnder(places.home), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstalledGameFolder,
    ::testing::Values(FolderCase{"Check", {"--check"}, false, exitDone, false},
                      FolderCase{"CheckOwn", {"--check"}, true, exitDone, false},
                      FolderCase{"Preview", {"--preview", "OUT"}, false, exitDone, false},
                      FolderCase{"PreviewOwn", {"--preview", "OUT"}, true, exitDone, false},
                      FolderCase{"Verify", {"--verify", "run.txt"}, false, exitDone, false},
                      FolderCase{"VerifyOwn", {"--verify", "run.txt"}, true, exitDone, false},
                      FolderCase{"Play", {}, false, playTheGame, true},
                      FolderCase{"Record", {"--record", "new run.txt"}, false, playTheGame, true}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, PreviewWritesThePictureOrSaysWhyNot) {
    ScratchFolder scratch("kelvane-cli");
    ASSERT_FALSE(scratch.path.empty());
    const std::string level = writeLevel(scratch.path, "level.png", true, false);
    const std::string target = (scratch.path / "look.png").string();

    const CommandOutcome drawn = runKelvane({"--preview", target, level});
    EXPECT_EQ(drawn.code, exitDone) << drawn.err;
    EXPECT_EQ(drawn.err, "");
    // At 30 pixels a tile, 10 columns and 22 rows give 300 x 660.
    EXPECT_EQ(drawn.out, target + ": 300 x 660 pixels\n");
    sf::Image picture;
    std::string problem;
    ASSERT_TRUE(readPngFile(target, picture, problem)) << problem;
    EXPECT_EQ(picture.getSize(), sf::Vector2u(300, 660));

    // The level's problems are told as in play, and the picture is drawn all the same.
    const std::string noGoal = writeLevel(scratch.path, "no goal.png", false, false);
    // The "--preview=OUT" form is accepted as well as two arguments.
    const CommandOutcome told = runKelvane({"--preview=" + target, noGoal});
    EXPECT_EQ(told.code, exitDone);
    // The missing goal is told on standard error, but the preview is drawn and the exit code is
    // still exitDone.
    EXPECT_NE(told.err.find("\": no goal (green"), std::string::npos) << told.err;

    const CommandOutcome unread =
        runKelvane({"--preview", target, (scratch.path / "none.png").string()});
    EXPECT_EQ(unread.code, exitFailed);
    EXPECT_NE(unread.err.find("none.png\": no such file"), std::string::npos) << unread.err;

    // A target in a folder that does not exist: the level is fine, and only the write fails.
    const CommandOutcome unwritable =
        runKelvane({"--preview", (scratch.path / "no/such/dir.png").string(), level});
    EXPECT_EQ(unwritable.code, exitFailed);
    EXPECT_NE(unwritable.err.find("dir.png\": cannot be written"), std::string::npos)
        << unwritable.err;
}

// Past 16384 columns the preview goes into strips a pixel a tile, OUT-1.png, OUT-2.png...,
// and standard error says so; OUT.png itself is not written.
TEST(CommandLine, PreviewOfALevelTooLongForOnePictureIsWrittenInStrips) {
    ScratchFolder scratch("kelvane-cli");
    ASSERT_FALSE(scratch.path.empty());
    // 32769 columns, one past two full strips, so the strips are 16384, 16384 and 1 wide.
    const unsigned columns = 2 * 16384 + 1;
    sf::Image level;
    level.create(columns, 22, sf::Color::White);
    for (unsigned c = 0; c < columns; ++c) {
        level.setPixel(c, 21, sf::Color::Black);
    }
    level.setPixel(1, 20, sf::Color(0, 0, 255));
    // The goal goes two columns before the end, in the last full strip.
    level.setPixel(columns - 2, 20, sf::Color(0, 255, 0));
    const std::string path = (scratch.path / "long.png").string();
    ASSERT_TRUE(level.saveToFile(path));

    const fs::path look = scratch.path / "look.png";
    // Every strip's file is judged before the first is written: one of the player's own
    // pictures in the way of the last strip stops them all.
    const fs::path mine = scratch.path / "look-3.png";
    writeText(mine, "my own picture");
    // Refused over look-3.png before anything is drawn, so look-1.png is never made.
    const CommandOutcome refused = runKelvane({"--preview", look.string(), path});
    EXPECT_EQ(refused.code, exitFailed);
    EXPECT_EQ(refused.err, "kelvane: \"" + mine.string() +
                               "\": not written over: it is not a preview drawn by kelvane, the "
                               "only pictures --preview writes over\n");
    EXPECT_FALSE(fs::exists(scratch.path / "look-1.png"));
    fs::remove(mine);

    const CommandOutcome drawn = runKelvane({"--preview", look.string(), path});
    EXPECT_EQ(drawn.code, exitDone) << drawn.err;
    const struct {
        const char* name;
        unsigned width;
    } strips[] = {{"look-1.png", 16384}, {"look-2.png", 16384}, {"look-3.png", 1}};
    std::string listed;
    for (const auto& strip : strips) {
        const std::string file = (scratch.path / strip.name).string();
        // The wanted standard output, one line for each strip in order.
        listed += file + ": " + std::to_string(strip.width) + " x 22 pixels\n";
        sf::Image picture;
        std::string problem;
        ASSERT_TRUE(readPngFile(file, picture, problem)) << file << ": " << problem;
        EXPECT_EQ(picture.getSize(), sf::Vector2u(strip.width, 22)) << file;
    }
    EXPECT_EQ(drawn.out, listed);
    // Only the numbered strips are written; OUT.png itself never appears.
    EXPECT_FALSE(fs::exists(look));
    EXPECT_EQ(drawn.err, "kelvane: \"" + path +
                             "\": 32769 columns, too long for one picture: drawn at 1 pixel a "
                             "tile, 16384 columns a picture, into \"" +
                             (scratch.path / "look-1.png").string() + "\" to \"" +
                             (scratch.path / "look-3.png").string() + "\"\n");
}

} // namespace
