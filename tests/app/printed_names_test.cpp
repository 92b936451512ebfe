// A name that holds terminal commands, a newline, bytes that are not UTF-8 and a letter that
// is: every message that prints a path or a name, from the real commands and the window's
// texts, shows it escaped on a line of its own, the letter as it is.
#include "app/command_line.h"
#include "app/edit/edit_session.h"
#include "app/level_set_jobs.h"
#include "app/loop/served_actions.h"
#include "app/platform/data_folders.h"
#include "app/platform/level_loader.h"
#include "app/platform/reload.h"
#include "app/runs/recorder.h"
#include "common/state.h"
#include "game/notices.h"
#include "support/harness.h"
#include "support/scratch_places.h"
#include "ui/edit/editor.h"
#include "ui/notice.h"
#include "ui/screens.h"
#include "world/level.h"
#include "world/level_file.h"
#include "world/level_set.h"
#include "world/play.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets the terminal's title, clears its screen, splits the line, and ends in a byte that is
// no UTF-8 and an "é" that is.
const std::string hostile = std::string("a\x1b]0;PWNED\x07\x1b[2J\"b\nc\xff") + "\xc3\xa9";
// The same as a message shows it, on its own and between quotes.
const std::string bare = std::string("a\\x1b]0;PWNED\\x07\\x1b[2J\"b\\x0ac\\xff") + "\xc3\xa9";
const std::string quoted = std::string("a\\x1b]0;PWNED\\x07\\x1b[2J\\\"b\\x0ac\\xff") + "\xc3\xa9";
// A level name longer than the old cut of 60 characters.
const std::string longName = std::string(70, 'l') + ".png";

// {R}, {B} and {Q} in a pattern stand for the name raw, bare and quoted.
std::string fill(std::string pattern) {
    const auto put = [&pattern](const std::string& mark, const std::string& name) {
        for (std::size_t at = pattern.find(mark); at != std::string::npos;
             at = pattern.find(mark, at + name.size())) {
            pattern.replace(at, mark.size(), name);
        }
    };
    put("{R}", hostile);
    put("{B}", bare);
    put("{Q}", quoted);
    return pattern;
}

// Where a text fails to show as it is: a control byte other than the line's end, or a byte
// outside well-formed UTF-8 (C1 controls counted as controls); "" when it is clean.
std::string rawByteIn(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::string where = "byte " + std::to_string(at) + " of: " + text;
        if (byte == '\n' || (byte >= 0x20 && byte < 0x7f)) {
            ++at;
            continue;
        }
        if (byte < 0x80) {
            return "a control " + where;
        }
        const int length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 0;
        if (length == 0 || at + length > text.size()) {
            return "broken UTF-8 at " + where;
        }
        std::uint32_t point = byte & (0x7f >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xc0) != 0x80) {
                return "broken UTF-8 at " + where;
            }
            point = point << 6 | (next & 0x3f);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point < 0xe000)) {
            return "broken UTF-8 at " + where;
        }
        if (point < 0xa0) {
            return "a C1 control at " + where;
        }
        at += length;
    }
    return "";
}

// Whether `line` is one of the text's lines: the whole line, or with "*" at the pattern's end
// its start, or with "*" at both ends a part of it.
bool holdsLine(const std::string& text, const std::string& pattern) {
    std::istringstream lines(text);
    const bool part = pattern.size() > 1 && pattern.front() == '*' && pattern.back() == '*';
    const bool start = !part && !pattern.empty() && pattern.back() == '*';
    const std::string wanted = part    ? pattern.substr(1, pattern.size() - 2)
                               : start ? pattern.substr(0, pattern.size() - 1)
                                       : pattern;
    for (std::string line; std::getline(lines, line);) {
        if (part    ? line.find(wanted) != std::string::npos
            : start ? line.rfind(wanted, 0) == 0
                    : line == wanted) {
            return true;
        }
    }
    return false;
}

struct PrintCase {
    const char* name;
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> out; // lines that must be there, as holdsLine reads them
    std::vector<std::string> err;
};

void PrintTo(const PrintCase& c, std::ostream* out) {
    *out << c.name;
}

class PrintedNames : public ::testing::TestWithParam<PrintCase> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(places.root.empty());
        // The reset goes back to the folder the tests started in: the places' own again.
        resetWithoutWindow();
        fs::current_path(places.work);
        layOutGameData(places.work, blueprintFromRows(level));
        // The set: the level, its run (recorded on another level, so --verify names both),
        // a run with a key of the same sort, and a level with a long name.
        const fs::path set = places.work / hostile;
        fs::create_directory(set);
        ASSERT_TRUE(blueprintFromRows(level).saveToFile((set / (hostile + ".png")).string()));
        ASSERT_TRUE(blueprintFromRows(level).saveToFile((set / longName).string()));
        writeText(set / (hostile + ".txt"),
                  "level \"other.png\"\nchecksum 0000000000000000\n0 Space +D\n");
        writeText(set / (hostile + "-broken.txt"), "0 K\x1b]0;PWNED\x07\"\xff\n");
    }
    void TearDown() override {
        job = Job::Play;
        resetEditor();
        clearNotices();
    }

    // Everything a context printed, held to: clean, and the lines wanted there.
    void expectShown(const std::string& text, const std::vector<std::string>& lines,
                     const char* where) {
        EXPECT_EQ(rawByteIn(text), "") << where;
        for (const std::string& line : lines) {
            EXPECT_TRUE(holdsLine(text, fill(line)))
                << where << ": no line " << fill(line) << " in:\n"
                << text;
        }
    }

    const std::vector<std::string> level = {"", "", "S.G", "#####"};
    ScratchPlaces places;
};

TEST_P(PrintedNames, EachCommandShowsTheNameEscapedOnOneLine) {
    const PrintCase& c = GetParam();
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        arguments.push_back(fill(argument));
    }
    const CommandOutcome outcome = runKelvane(arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    expectShown(outcome.out, c.out, "standard output");
    expectShown(outcome.err, c.err, "standard error");
}

const std::string anotherLevel =
    "note: the run was recorded on another level (\"other.png\", checksum 0000000000000000); "
    "playing it on \"{Q}/{Q}.png\" (checksum *";

INSTANTIATE_TEST_SUITE_P(
    Commands, PrintedNames,
    ::testing::Values(
        PrintCase{"CheckFile", {"--check", "{R}/{R}.png"}, exitDone, {"level: {B}/{B}.png"}, {}},
        PrintCase{"CheckMissingFile",
                  {"--check", "{R}/{R}-gone.png"},
                  exitFailed,
                  {"level: {B}/{B}-gone.png", "problem: the file cannot be read: no such file"},
                  {}},
        // Whole names: two that differ past 60 characters look different.
        PrintCase{"CheckFolder",
                  {"--check", "{R}"},
                  exitDone,
                  {"{B}.png: can be played", longName + ": can be played"},
                  {}},
        PrintCase{"VerifyFolder", {"--verify", "{R}"}, exitDone, {"{B}.png: " + anotherLevel}, {}},
        PrintCase{"VerifyRunOnALevel",
                  {"--verify", "{R}/{R}.txt", "{R}/{R}.png"},
                  exitDone,
                  {anotherLevel},
                  {}},
        PrintCase{"VerifyRunWithoutItsLevel",
                  {"--verify", "{R}/{R}.txt"},
                  exitFailed,
                  {},
                  {"kelvane: cannot find the run's level: neither \"{Q}/other.png\" nor *"}},
        PrintCase{"VerifyBrokenRun",
                  {"--verify", "{R}/{R}-broken.txt", "{R}/{R}.png"},
                  exitMisuse,
                  {},
                  {"kelvane: \"{Q}/{Q}-broken.txt\": line 1: unknown key "
                   "\"K\\x1b]0;PWNED\\x07\\\"\\xff\""}},
        PrintCase{"Preview",
                  {"--preview", "{R}/{R}-look.png", "{R}/{R}.png"},
                  exitDone,
                  {"{B}/{B}-look.png: 150 x 660 pixels"},
                  {}},
        PrintCase{"PreviewOfAMissingLevel",
                  {"--preview", "look.png", "{R}/{R}-gone.png"},
                  exitFailed,
                  {},
                  {"kelvane: \"{Q}/{Q}-gone.png\": no such file"}},
        PrintCase{"PreviewNotAPicture",
                  {"--preview", "{R}/{R}.txt"},
                  exitMisuse,
                  {},
                  {"kelvane: the preview is a PNG picture: '{B}/{B}.txt' must end in .png"}},
        PrintCase{"PlayAMissingLevel",
                  {"{R}/{R}-gone.png"},
                  exitFailed,
                  {},
                  {"kelvane: \"{Q}/{Q}-gone.png\": no such file"}},
        PrintCase{
            "UnknownOption", {"--{R}"}, exitMisuse, {}, {"kelvane: unrecognized option '--{B}'"}},
        PrintCase{"TwoLevels",
                  {"{R}/{R}.png", "{R}/{R}.txt"},
                  exitMisuse,
                  {},
                  {"kelvane: one level at a time: '{B}/{B}.png' and '{B}/{B}.txt'"}},
        PrintCase{"TwoRuns",
                  {"--verify", "{R}/{R}.txt", "--verify", "{R}/{R}-broken.txt"},
                  exitMisuse,
                  {},
                  {"kelvane: one run at a time: '{B}/{B}.txt' and '{B}/{B}-broken.txt'"}}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// The set's panel, the editor's title, question and notice, a reload's notice, the win
// screen's folder, and the start's own messages: no data, no player's folder, no recording.
TEST_F(PrintedNames, TheWindowAndTheStartShowTheNameEscaped) {
    const CommandOutcome set = runKelvane({hostile});
    ASSERT_EQ(set.code, playTheGame) << set.err;
    EXPECT_EQ(setShownName, bare);
    // The level's title comes from its name, its first letter capitalised.
    const std::string title = "A" + bare.substr(1);
    EXPECT_EQ(setLevelLine(0), "Level 1 of 2: " + title);
    recordDrawing();
    drawTitleScreen();
    std::string drawn;
    for (const DrawItem& item : drawnItems) {
        const auto utf8 = item.text.toUtf8();
        drawn += std::string(utf8.begin(), utf8.end()) + "\n";
    }
    resetWithoutWindow();
    fs::current_path(places.work);
    expectShown(drawn, {"Level set: {B}", "Level 1 of 2: A" + bare.substr(1)}, "the set's panel");

    // A reload of the level in play.
    levelPath = hostile + "/" + hostile + ".png";
    loadLevel();
    lastLevelLookMs = fakeNowMs;
    levelChangeSeen = false;
    fs::last_write_time(levelPath, fs::file_time_type::clock::now() + std::chrono::seconds(5));
    for (int i = 0; i < 200 && noticeText.empty(); ++i) {
        fakeNowMs += 10;
        reloadChangedLevel();
        serveGameActions();
        while (levelLoadUnderway() && !levelLoadFinished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    expectShown(noticeText, {"Reloaded {B}.png"}, "the reload's notice");

    // The editor on that level: its title, another program's change, a save.
    job = Job::Edit;
    std::ostringstream said;
    ASSERT_TRUE(openEditFile(levelPath, levelPath, said)) << said.str();
    std::string shown = editorTitle() + "\n";
    fs::last_write_time(levelPath, fs::file_time_type::clock::now() + std::chrono::seconds(9));
    lookAtEditFile();
    shown += editQuestion + "\n";
    editQuestion.clear();
    ASSERT_TRUE(saveEdit());
    finishEditSave(true);
    shown += editNotice + "\n";
    expectShown(shown + said.str(),
                {"{B}.png - Kelvane", "\"{Q}.png\" was changed by another program. Load it?",
                 "Saved {B}.png"},
                "the editor");

    // Started in a folder of that name: the win screen's folder, and with no data there and
    // none above the program, the places looked in.
    const fs::path folder = places.work / hostile;
    layOutGameData(folder, blueprintFromRows(level));
    fs::create_directory(folder / hostile);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ASSERT_EQ(runKelvane({"--check"}).code, exitDone);
    expectShown(kelvaneFolder, {"*\\\"b\\x0ac\\xff\xc3\xa9*"}, "the win screen's folder");
    ASSERT_EQ(chdir((folder / hostile).c_str()), 0);
    programFile = (places.root / "opt" / "bin" / "kelvane").string();
    const CommandOutcome noData = runKelvane({});
    EXPECT_EQ(noData.code, exitFailed);
    expectShown(noData.err, {"*/{B}/{B}), the folder above the program (*"}, "no data");

    // Installed, with the player's data folder a file of that name.
    const fs::path prefix = places.root / "prefix";
    layOutGameData(prefix / "share" / "kelvane", blueprintFromRows(level));
    programFile = (prefix / "bin" / "kelvane").string();
    writeText(places.root / hostile, "a file");
    setenv("XDG_DATA_HOME", (places.root / hostile).c_str(), 1);
    const CommandOutcome noFolder = runKelvane({});
    EXPECT_EQ(noFolder.code, playTheGame);
    expectShown(noFolder.err,
                {"kelvane: \"" + places.root.string() +
                 "/{Q}/kelvane/level editor\": the player's folder cannot be made (a file "
                 "stands in its way); the shipped levels are played"},
                "no player's folder");

    std::string error;
    EXPECT_FALSE(openRunRecording((folder / hostile / hostile / "run.txt").string(), error));
    expectShown(error, {"*/{Q}/{Q}/{Q}/run.txt\": cannot be written (no such folder)*"},
                "a recording");
}

} // namespace
