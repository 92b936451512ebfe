// A folder of levels: --check and --verify report a line a level and fail on one bad level,
// a folder where one level goes is refused by the jobs that take one, and a set played
// through the input door goes on to the next level with Space on the win screen, back to
// the title screen after the last, and reloads the file of the level in play.
#include "app/command_line.h"
#include "app/level_set_jobs.h"
#include "app/loop/headless.h"
#include "app/loop/served_actions.h"
#include "app/loop/start.h"
#include "app/platform/data_folders.h"
#include "app/platform/level_loader.h"
#include "app/platform/level_switch.h"
#include "app/platform/reload.h"
#include "common/state.h"
#include "player/player.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "support/scratch_places.h"
#include "ui/screens.h"
#include "world/blueprint_save.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_file.h"
#include "world/level_set.h"
#include "world/play.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Key = sf::Keyboard::Key;

namespace {

// Two small levels: the goal two tiles right of the start, and two tiles left of it.
const std::vector<std::string> goalRight = {"", "", "S.G", "#####"};
const std::vector<std::string> goalLeft = {"", "", "G..S", "######"};
const std::vector<std::string> noGoal = {"", "", "S", "#####"};

void writeLevel(const fs::path& path, const std::vector<std::string>& rows) {
    ASSERT_TRUE(blueprintFromRows(rows).saveToFile(path.string()));
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every line of a job's output, in order.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct FolderCase {
    const char* name;
    // Files to write: a level's rows, or (rows empty) the text of a run or a broken file.
    struct File {
        const char* name;
        std::vector<std::string> rows;
        std::string text;
    };
    std::vector<File> files;
    std::vector<std::string> arguments; // FOLDER stands for the folder
    int code;
    std::vector<std::string> out;
    std::string err;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class FolderJob : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderJob, SaysALineALevelAndFailsOnAnyBadOne) {
    const FolderCase& c = GetParam();
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const fs::path folder = places.work / "set";
    fs::create_directory(folder);
    for (const FolderCase::File& file : c.files) {
        if (file.rows.empty()) {
            writeText(folder / file.name, file.text);
        } else {
            writeLevel(folder / file.name, file.rows);
        }
    }
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
        if (argument == "FOLDER") {
            argument = "set";
        }
    }
    const CommandOutcome outcome = runKelvane(arguments);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(linesOf(outcome.out), c.out);
    // A usage error goes on with the usage: its first line is what it says.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), c.err);
}

const std::string winningRun = "0 Space +D\n";
const std::string standingRun = "0 Space\nend ticks 40 goal none damages 0\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FolderJob,
    ::testing::Values(
        FolderCase{"CheckAllPlayable",
                   {{"02-left.png", goalLeft, ""}, {"01-right.png", goalRight, ""}},
                   {"--check", "FOLDER"},
                   exitDone,
                   {"01-right.png: can be played", "02-left.png: can be played"},
                   ""},
        FolderCase{"CheckOneBroken",
                   {{"01-right.png", goalRight, ""},
                    {"02-none.png", noGoal, ""},
                    {"03-text.png", {}, "not a picture"},
                    {"notes.txt", {}, "not a level"}},
                   {"--check", "FOLDER"},
                   exitFailed,
                   {"01-right.png: can be played",
                    "02-none.png: cannot be played: no goal (green (0, 255, 0) #00FF00): the "
                    "level cannot be won",
                    "03-text.png: the file cannot be read: not a PNG picture (it looks like text)",
                    "2 of 3 levels cannot be played."},
                   ""},
        FolderCase{"CheckEmpty",
                   {{"notes.txt", {}, "not a level"}},
                   {"--check", "FOLDER"},
                   exitFailed,
                   {},
                   "kelvane: \"set\": no levels in it (a level set is a folder of PNG "
                   "blueprints, played in the order of their names)\n"},
        FolderCase{"VerifyAllWin",
                   {{"01-right.png", goalRight, ""},
                    {"01-right.txt", {}, winningRun},
                    {"02-left.png", goalLeft, ""},
                    {"02-left.txt", {}, "0 Space +A\n"},
                    {"03-no-run.png", goalRight, ""}},
                   {"--verify", "FOLDER"},
                   exitDone,
                   {"01-right.png: reached the goal at tick 6 (0.2 seconds of game time) with 0 "
                    "damages; the run file has no end line to compare with",
                    "02-left.png: reached the goal at tick 12 (0.4 seconds of game time) with 0 "
                    "damages; the run file has no end line to compare with"},
                   ""},
        FolderCase{"VerifyOneFallsShort",
                   {{"01-right.png", goalRight, ""},
                    {"01-right.txt", {}, winningRun},
                    {"02-left.png", goalLeft, ""},
                    {"02-left.txt", {}, standingRun}},
                   {"--verify", "FOLDER"},
                   exitFailed,
                   {"01-right.png: reached the goal at tick 6 (0.2 seconds of game time) with 0 "
                    "damages; the run file has no end line to compare with",
                    "02-left.png: did not reach the goal: the run ended at tick 40 (1.4 seconds "
                    "of game time) with 0 damages, as recorded"},
                   ""},
        FolderCase{"VerifyAWrongRunFile",
                   {{"01-right.png", goalRight, ""},
                    {"01-right.txt", {}, "0 Jump\n"},
                    {"02-left.png", goalLeft, ""},
                    {"02-left.txt", {}, standingRun}},
                   {"--verify", "FOLDER"},
                   exitMisuse,
                   {"01-right.png: \"set/01-right.txt\": line 1: unknown key \"Jump\"",
                    "02-left.png: did not reach the goal: the run ended at tick 40 (1.4 seconds "
                    "of game time) with 0 damages, as recorded"},
                   ""},
        FolderCase{"VerifyNoRuns",
                   {{"01-right.png", goalRight, ""}},
                   {"--verify", "FOLDER"},
                   exitFailed,
                   {},
                   "kelvane: \"set\": no runs to verify: a level's run is NAME.txt beside its "
                   "blueprint NAME.png\n"},
        // A run plays one level, and a preview draws one: a folder there is a level that
        // cannot be read.
        FolderCase{"RecordAFolder",
                   {{"01-right.png", goalRight, ""}},
                   {"--record", "run.txt", "FOLDER"},
                   exitFailed,
                   {},
                   "kelvane: \"set\": not a regular file (it is a folder)\n"},
        FolderCase{"ReplayAFolder",
                   {{"01-right.png", goalRight, ""}, {"01-right.txt", {}, winningRun}},
                   {"--replay", "set/01-right.txt", "FOLDER"},
                   exitFailed,
                   {},
                   "kelvane: \"set\": not a regular file (it is a folder)\n"},
        FolderCase{"PreviewAFolder",
                   {{"01-right.png", goalRight, ""}},
                   {"--preview", "look.png", "FOLDER"},
                   exitFailed,
                   {},
                   "kelvane: \"set\": not a regular file (it is a folder)\n"},
        FolderCase{"ShippedSetAndAFolder",
                   {{"01-right.png", goalRight, ""}},
                   {"--levels", "FOLDER"},
                   exitMisuse,
                   {},
                   "kelvane: --levels plays the shipped level set, with no other level or job\n"},
        FolderCase{"ShippedSetChecked",
                   {{"01-right.png", goalRight, ""}},
                   {"--check", "--levels"},
                   exitMisuse,
                   {},
                   "kelvane: --levels plays the shipped level set, with no other level or job\n"},
        // Given a level, --verify takes the folder for its run file.
        FolderCase{"VerifyAFolderAsTheRunOfALevel",
                   {{"01-right.png", goalRight, ""}},
                   {"--verify", "FOLDER", "set/01-right.png"},
                   exitMisuse,
                   {},
                   "kelvane: \"set\": not a regular file (it is a folder)\n"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A level's names go where it is named: --check prints them escaped, for the level and under
// its line in a folder, and the set's line gives the title, the file name's only where none.
TEST(LevelSetNames, CheckPrintsThemAndTheSetsLineShowsTheTitle) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows(goalRight));
    const fs::path folder = places.work / "set";
    fs::create_directory(folder);
    const sf::Image named = blueprintFromRows(goalRight);
    FileStamp saved;
    std::string problem;
    ASSERT_TRUE(saveBlueprint((folder / "01-first-steps.png").string(), viewOf(named), saved,
                              problem,
                              {"Steps \xc2\x9b"
                               "2J",
                               "Ana", "Walk right"}));
    writeLevel(folder / "02-the-way-back.png", goalLeft);

    const CommandOutcome folderCheck = runKelvane({"--check", "set"});
    EXPECT_EQ(folderCheck.code, exitDone) << folderCheck.err;
    EXPECT_EQ(linesOf(folderCheck.out),
              (std::vector<std::string>{"01-first-steps.png: can be played",
                                        "  title:       Steps \\xc2\\x9b2J", "  author:      Ana",
                                        "  hint:        Walk right",
                                        "02-the-way-back.png: can be played"}));
    const CommandOutcome levelCheck = runKelvane({"--check", "set/01-first-steps.png"});
    EXPECT_EQ(levelCheck.code, exitDone) << levelCheck.err;
    const std::vector<std::string> lines = linesOf(levelCheck.out);
    ASSERT_GE(lines.size(), 5u) << levelCheck.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"level: set/01-first-steps.png",
                                        "title:       Steps \\xc2\\x9b2J", "author:      Ana",
                                        "hint:        Walk right"}));
    EXPECT_EQ(lines[4].rfind("size:", 0), 0u) << levelCheck.out;

    const CommandOutcome play = runKelvane({"set"});
    ASSERT_EQ(play.code, playTheGame) << play.err;
    EXPECT_EQ(setLevelLine(0), "Level 1 of 2: Steps \\xc2\\x9b2J");
    EXPECT_EQ(setLevelLine(1), "Level 2 of 2: The way back");
}

// Playing a folder starts on its first level and names the set and its levels as the
// screens show them; --levels plays the folder "levels" beside the player's own level; a
// folder with nothing to play, or a level in it that cannot be read, ends it at once.
TEST(LevelSetStart, PlaysTheFirstLevelOfTheFolderGiven) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows(goalRight));
    const fs::path shipped = places.work / "level editor" / "levels";
    for (const fs::path& folder : {places.work / "my set", shipped}) {
        fs::create_directory(folder);
        writeLevel(folder / "2-left.png", goalLeft);
        writeLevel(folder / "10-right.png", goalRight);
    }
    const struct {
        std::vector<std::string> arguments;
        fs::path first;
        std::string name;
    } cases[] = {
        {{"my set"}, "my set/10-right.png", "my set"},
        {{"my set/"}, "my set/10-right.png", "my set"},
        {{"--levels"}, "level editor/levels/10-right.png", "levels"},
    };
    for (const auto& c : cases) {
        const CommandOutcome outcome = runKelvane(c.arguments);
        EXPECT_EQ(outcome.code, playTheGame) << outcome.err;
        EXPECT_EQ(fs::path(levelPath).lexically_normal(), c.first.lexically_normal());
        EXPECT_EQ(setLevelIndex, 0);
        EXPECT_EQ(setShownName, c.name);
        EXPECT_EQ(setShownLevels, (std::vector<std::string>{"Right", "Left"}));
        EXPECT_EQ(setLevelLine(1), "Level 2 of 2: Left");
    }

    // A level that cannot be read is only named at the start: it is found when played.
    writeText(places.work / "my set" / "3-cut.png", "\x89PNG");
    const CommandOutcome named = runKelvane({"my set"});
    EXPECT_EQ(named.code, playTheGame) << named.err;
    EXPECT_EQ(setShownLevels.size(), 3u);
    EXPECT_EQ(named.err, "");

    fs::create_directory(places.work / "empty");
    const CommandOutcome empty = runKelvane({"empty"});
    EXPECT_EQ(empty.code, exitFailed);
    EXPECT_EQ(empty.err.rfind("kelvane: \"empty\": no levels in it", 0), 0u) << empty.err;
    fs::remove_all(shipped);
    const CommandOutcome none = runKelvane({"--levels"});
    EXPECT_EQ(none.code, exitFailed);
    EXPECT_EQ(none.err, "kelvane: \"level editor/levels\": no such folder\n");
}

// Standard error, kept while a test runs: each level read says what is wrong with it there.
struct ErrorCapture {
    std::ostringstream text;
    std::streambuf* saved = std::cerr.rdbuf(text.rdbuf());
    ~ErrorCapture() { std::cerr.rdbuf(saved); }
};

class SetPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        resetWithoutWindow();
        fs::create_directory(folder);
        writeLevel(folder / "01-right.png", goalRight);
        writeLevel(folder / "02-left.png", goalLeft);
        openSet();
    }

    // As the game's start: the set listed, its first level read, the bot at its start, the
    // title screen.
    void openSet() {
        std::ostringstream said;
        ASSERT_TRUE(openLevelSet(folder.string(), said)) << said.str();
        loadLevel();
        resetPlayer();
    }

    // The next test plays one level, the default one.
    void TearDown() override {
        setLevelPaths.clear();
        setShownLevels.clear();
        levelPath = blueprintPath;
    }

    // Holds a key until the goal is reached; false if it is not within two seconds.
    bool walkToGoal(Key key) {
        pressKey(key);
        for (int i = 0; i < 60 && !levelWon; ++i) {
            tick();
        }
        releaseKey(key);
        tick();
        return levelWon;
    }

    // Space pressed and let go; a level of the set it asks for is read on the loader's
    // thread once the action is served, and put in place as the window's loop does, before
    // the next tick.
    void tapSpace() {
        pressKey(Key::Space);
        releaseKey(Key::Space);
        serveGameActions();
        while (setLevelMoving() && !levelLoadFinished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        serveSetLevelMove();
    }

    // Whether the level in play is the set's level `index`, read afresh and played from its
    // start.
    void expectPlaying(int index, const std::vector<std::string>& rows) {
        EXPECT_EQ(setLevelIndex, index);
        EXPECT_EQ(levelPath, setLevelPaths[index]);
        EXPECT_EQ(levelChecksum, tileChecksum(blueprintFromRows(rows)));
        EXPECT_FALSE(onTitleScreen);
        EXPECT_FALSE(levelWon);
        EXPECT_FALSE(actionRequested);
    }

    void clickReturnLine() {
        ASSERT_TRUE(handleMouseClick(600, 440));
        serveGameActions();
        ASSERT_TRUE(onTitleScreen);
    }

    ScratchFolder scratch{"kelvane-set"};
    const fs::path folder = scratch.path / "set";
    ErrorCapture errors;
};

TEST_F(SetPlay, SpaceOnTheWinScreenGoesOnAndTheLastLevelLeadsBackToTheFirst) {
    tapSpace();
    expectPlaying(0, goalRight);
    ASSERT_TRUE(walkToGoal(Key::D));

    tapSpace();
    expectPlaying(1, goalLeft);
    ASSERT_TRUE(walkToGoal(Key::A));

    // The last level won: Space neither moves on nor reaches for a crate.
    tapSpace();
    tick();
    EXPECT_TRUE(levelWon);
    EXPECT_FALSE(actionRequested);
    EXPECT_EQ(setLevelIndex, 1);

    // Its return line leads to the title screen, which offers the set from its start.
    clickReturnLine();
    EXPECT_EQ(setTitleIndex, 0);
    tapSpace();
    expectPlaying(0, goalRight);

    // A won level left by the return line is done with: the title offers the next.
    ASSERT_TRUE(walkToGoal(Key::D));
    clickReturnLine();
    EXPECT_EQ(setTitleIndex, 1);
    EXPECT_EQ(setLevelIndex, 0);
    tapSpace();
    expectPlaying(1, goalLeft);
    EXPECT_EQ(errors.text.str(), "") << "neither level has anything wrong to say";
}

// A level whose turn finds it unreadable (its folder moved away, the file gone or no longer
// a picture) is never played as an empty level: the set stays on the won level's screen, or
// the title screen, saying why, and plays it once it can be read again.
TEST_F(SetPlay, ALevelThatCannotBeReadWhenItsTurnComesHoldsTheSet) {
    writeLevel(folder / "03-right.png", goalRight);
    openSet();
    const fs::path moved = scratch.path / "set.gone";
    const fs::path second = folder / "02-left.png";
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        std::string said;
    } cases[] = {
        {"folder moved away", [&] { fs::rename(folder, moved); },
         [&] { fs::rename(moved, folder); }, "no such file"},
        {"file removed", [&] { fs::remove(second); }, [&] { writeLevel(second, goalLeft); },
         "no such file"},
        {"file now text", [&] { writeText(second, "level two"); },
         [&] { writeLevel(second, goalLeft); }, "not a PNG picture (it looks like text)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetWithoutWindow();
        openSet();
        tapSpace();
        ASSERT_TRUE(walkToGoal(Key::D));
        const std::uint64_t firstLevel = levelChecksum;
        c.spoil();
        errors.text.str("");

        tapSpace();
        EXPECT_TRUE(levelWon);
        EXPECT_FALSE(actionRequested);
        EXPECT_EQ(setLevelIndex, 0);
        EXPECT_EQ(levelChecksum, firstLevel) << "the won level stays";
        EXPECT_EQ(levelPath, (folder / "01-right.png").string());
        const std::string reason = "Level 2 cannot be read: " + c.said;
        recordDrawing();
        tick();
        EXPECT_EQ(drawnTexts(reason).size(), 1u) << "the win screen says why";
        EXPECT_NE(errors.text.str().find(c.said), std::string::npos) << errors.text.str();

        // The title screen offers the level with the same reason, and Space reads it again.
        clickReturnLine();
        EXPECT_EQ(setTitleIndex, 1);
        tapSpace();
        EXPECT_TRUE(onTitleScreen);
        drawnItems.clear();
        tick();
        EXPECT_EQ(drawnTexts(reason).size(), 1u) << "the title screen says why";

        c.mend();
        tapSpace();
        expectPlaying(1, goalLeft);
        drawnItems.clear();
        tick();
        EXPECT_TRUE(drawnTexts(reason).empty());
    }
}

// The set's first level unreadable at the start: the title screen says so, Space plays
// nothing until it can be read.
TEST_F(SetPlay, AFirstLevelThatCannotBeReadIsNotPlayed) {
    writeText(folder / "01-right.png", "");
    resetWithoutWindow();
    std::ostringstream said;
    ASSERT_TRUE(openLevelSet(folder.string(), said)) << said.str();
    startFresh(ScriptedStart);
    recordDrawing();
    tapSpace();
    tick();
    EXPECT_TRUE(onTitleScreen);
    EXPECT_EQ(drawnTexts("Level 1 cannot be read: empty file").size(), 1u);

    writeLevel(folder / "01-right.png", goalRight);
    tapSpace();
    expectPlaying(0, goalRight);
}

// Leaving play for the title screen without winning keeps the level: Space plays it again.
TEST_F(SetPlay, BackToMenuWithoutAWinKeepsTheLevel) {
    tapSpace();
    ASSERT_TRUE(walkToGoal(Key::D));
    tapSpace();
    paused = true;
    ASSERT_TRUE(handleMouseClick(200, 80));
    serveGameActions();
    EXPECT_EQ(setTitleIndex, 1);
    tapSpace();
    expectPlaying(1, goalLeft);
}

// Outside a set, Space on the win screen is still the crate's key.
TEST(SetPlayOneLevel, SpaceOnTheWinScreenOfASingleLevelStaysTheCratesKey) {
    resetWithoutWindow();
    loadLevelFromRows(goalRight);
    startPlay();
    pressKey(Key::D);
    for (int i = 0; i < 60 && !levelWon; ++i) {
        tick();
    }
    releaseKey(Key::D);
    ASSERT_TRUE(levelWon);
    pressKey(Key::Space);
    EXPECT_TRUE(actionRequested);
}

// A save of the level in play reloads it; a save of another level of the set does not.
TEST_F(SetPlay, ASaveReloadsTheLevelInPlay) {
    tapSpace();
    ASSERT_TRUE(walkToGoal(Key::D));
    tapSpace();
    expectPlaying(1, goalLeft);
    const std::vector<std::string> changed = {"", "", "G..S", "#######"};
    const auto saveAndGlance = [&](const fs::path& file) {
        writeLevel(file, changed);
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(5));
        for (int i = 0; i < 200; ++i) {
            fakeNowMs += 10;
            reloadChangedLevel();
            serveGameActions();
            while (levelLoadUnderway() && !levelLoadFinished()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    };
    saveAndGlance(folder / "01-right.png");
    EXPECT_EQ(levelChecksum, tileChecksum(blueprintFromRows(goalLeft)));
    saveAndGlance(folder / "02-left.png");
    EXPECT_EQ(levelChecksum, tileChecksum(blueprintFromRows(changed)));
    EXPECT_EQ(setLevelIndex, 1);
}

} // namespace
