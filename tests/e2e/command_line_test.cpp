// The real binary's jobs that need no window, run with DISPLAY unset: --check, --preview,
// --verify, --help, --version, a wrong option, --edit with another job or on a file that is no
// level, a level that cannot be read and a build folder's game started elsewhere, each ending
// by itself; and a run recorded, verified, replayed.
#include "game_process.h"
#include "scenario.h"
#include "support/png_bytes.h"
#include "support/scratch_folder.h"
#include "world/legend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Finished {
    bool ended = false; // within the time allowed
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string contentsOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs the game in `folder` (the source tree unless given) with the arguments and no
// DISPLAY, until it ends by itself.
Finished runOffline(const std::vector<std::string>& arguments,
                    const std::string& folder = KELVANE_SOURCE_DIR) {
    Finished finished;
    GameProcess job;
    if (!job.startProgram(KELVANE_GAME_BINARY, {"DISPLAY"}, arguments, folder) ||
        !job.waitForExit(finished.exitCode, Millis(10000))) {
        return finished;
    }
    finished.ended = true;
    finished.out = job.output();
    finished.err = job.errors();
    return finished;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

TEST(OfflineJobs, CheckTellsWhetherTheLevelPlaysByItsExitCode) {
    ScratchFolder scratch("kelvane-offline");
    ASSERT_FALSE(scratch.path.empty());
    const Finished shipped = runOffline({"--check"});
    ASSERT_TRUE(shipped.ended);
    EXPECT_EQ(shipped.exitCode, 0) << shipped.out << shipped.err;
    EXPECT_TRUE(startsWith(shipped.out, "level: level editor/blueprint.png\nsize:")) << shipped.out;
    EXPECT_NE(shipped.out.find("\nNo problems: the level can be played.\n"), std::string::npos);
    EXPECT_EQ(shipped.err, "");

    // A room with a start and no goal.
    sf::Image noGoal;
    noGoal.create(6, 22, emptyColor);
    noGoal.setPixel(2, 20, startColor);
    const fs::path level = scratch.path / "no goal.png";
    ASSERT_TRUE(noGoal.saveToFile(level.string()));
    const Finished unwinnable = runOffline({"--check", level.string()});
    ASSERT_TRUE(unwinnable.ended);
    EXPECT_EQ(unwinnable.exitCode, 1);
    EXPECT_NE(unwinnable.out.find("\n  no goal (green"), std::string::npos) << unwinnable.out;
    EXPECT_NE(unwinnable.out.find("\nThe level cannot be played.\n"), std::string::npos);

    const Finished missing = runOffline({"--check", "no such level.png"});
    ASSERT_TRUE(missing.ended);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("cannot be read: no such file"), std::string::npos) << missing.out;
}

TEST(OfflineJobs, PreviewDrawsTheWholeShippedLevel) {
    ScratchFolder scratch("kelvane-offline");
    ASSERT_FALSE(scratch.path.empty());
    const fs::path target = scratch.path / "shipped.png";
    const Finished drawn = runOffline({"--preview", target.string()});
    ASSERT_TRUE(drawn.ended);
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_EQ(drawn.err, "");
    sf::Image blueprint;
    sf::Image preview;
    ASSERT_TRUE(blueprint.loadFromFile(KELVANE_SOURCE_DIR "/level editor/blueprint.png"));
    ASSERT_TRUE(preview.loadFromFile(target.string()));
    EXPECT_EQ(preview.getSize(), sf::Vector2u(blueprint.getSize().x * 30, 660));
}

TEST(OfflineJobs, HelpVersionAndAWrongOption) {
    const Finished help = runOffline({"--help"});
    ASSERT_TRUE(help.ended);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(startsWith(
        help.out,
        "Usage: kelvane [--fullscreen | --scale N] [--timer] [--ghost RUN.txt] [LEVEL.png]\n"))
        << help.out;

    const Finished version = runOffline({"--version"});
    ASSERT_TRUE(version.ended);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(startsWith(version.out, "kelvane ")) << version.out;

    const Finished wrong = runOffline({"--bogus"});
    ASSERT_TRUE(wrong.ended);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_TRUE(startsWith(wrong.err, "kelvane: unrecognized option '--bogus'\nUsage:"))
        << wrong.err;
}

TEST(OfflineJobs, VerifyPlaysTheShippedRunAndOneOfAnotherLevelWithANote) {
    ScratchFolder scratch("kelvane-offline");
    ASSERT_FALSE(scratch.path.empty());
    const Finished shipped = runOffline({"--verify", "level editor/winning run.txt"});
    ASSERT_TRUE(shipped.ended);
    EXPECT_EQ(shipped.exitCode, 0) << shipped.out << shipped.err;
    EXPECT_TRUE(startsWith(shipped.out, "reached the goal at tick ")) << shipped.out;
    EXPECT_NE(shipped.out.find(", as recorded\n"), std::string::npos) << shipped.out;

    // A room with a start and a goal: not the level the run was made on.
    sf::Image other;
    other.create(8, 22, emptyColor);
    other.setPixel(1, 20, startColor);
    other.setPixel(6, 20, goalColor);
    for (unsigned x = 0; x < 8; ++x) {
        other.setPixel(x, 21, wallColor);
    }
    const std::string level = (scratch.path / "other.png").string();
    ASSERT_TRUE(other.saveToFile(level));
    // --replay plays it too: the note comes before the window is asked for, and here there
    // is no display to open one on.
    const Finished replayed = runOffline({"--replay", "level editor/winning run.txt", level});
    ASSERT_TRUE(replayed.ended);
    EXPECT_EQ(replayed.exitCode, 1);
    EXPECT_EQ(replayed.err, "kelvane: note: this run was recorded on \"blueprint.png\"; it may "
                            "not go as it did\nkelvane: cannot open the display; Kelvane needs a "
                            "graphical desktop (is DISPLAY set?)\n");

    const Finished played = runOffline({"--verify", "level editor/winning run.txt", level});
    ASSERT_TRUE(played.ended);
    EXPECT_TRUE(startsWith(played.out, "note: the run was recorded on another level "
                                       "(\"blueprint.png\", checksum "))
        << played.out;
    // The shipped run walks straight through this little room's goal.
    EXPECT_NE(played.out.find("\nreached the goal at tick "), std::string::npos) << played.out;
    EXPECT_EQ(played.exitCode, 0) << played.out << played.err;

    std::ofstream(scratch.path / "broken.txt") << "0 Space\n# fine so far\n12 +D +Jump\n";
    const Finished broken = runOffline({"--verify", (scratch.path / "broken.txt").string()});
    ASSERT_TRUE(broken.ended);
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_EQ(broken.err, "kelvane: \"" + (scratch.path / "broken.txt").string() +
                              "\": line 3: unknown key \"Jump\"\n");
}

// A typo in a level's name is said before the game asks for a window (here there is no
// display to open one on, and no word of it is said).
TEST(OfflineJobs, ALevelThatCannotBeReadEndsTheGameBeforeItsWindow) {
    ScratchFolder scratch("kelvane-offline");
    ASSERT_FALSE(scratch.path.empty());
    const std::string run = (scratch.path / "run.txt").string();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"levle.png"}, {"--record", run, "levle.png"}}) {
        const Finished typo = runOffline(arguments);
        ASSERT_TRUE(typo.ended);
        EXPECT_EQ(typo.exitCode, 1);
        EXPECT_EQ(typo.err, "kelvane: \"levle.png\": no such file\n");
    }
    EXPECT_FALSE(fs::exists(run));
}

// The editor is a window of its own: no other job goes with it, and a file it cannot open as
// a level ends it before any window is asked for (here there is no display to open one on).
TEST(OfflineJobs, EditGoesWithNoOtherJobAndOpensOnlyWhatReadsAsALevel) {
    ScratchFolder scratch("kelvane-offline");
    ASSERT_FALSE(scratch.path.empty());
    const std::string run = (scratch.path / "x.txt").string();
    const std::string out = (scratch.path / "o.png").string();
    struct Clash {
        std::vector<std::string> arguments;
        std::string said;
    };
    for (const Clash& c : std::vector<Clash>{
             {{"--edit", "--record", run}, "--edit and --record"},
             {{"--edit", "--replay", run}, "--edit and --replay"},
             {{"--edit", "--verify", run}, "--edit and --verify"},
             {{"--edit", "--check"}, "--edit and --check"},
             {{"--edit", "--preview", out}, "--edit and --preview"},
             {{"--record", run, "--edit"}, "--record and --edit"},
         }) {
        const Finished wrong = runOffline(c.arguments);
        ASSERT_TRUE(wrong.ended) << c.said;
        EXPECT_EQ(wrong.exitCode, 2) << c.said;
        EXPECT_EQ(wrong.out, "") << c.said;
        EXPECT_TRUE(
            startsWith(wrong.err, "kelvane: " + c.said + " cannot be used together\nUsage:"))
            << wrong.err;
        const std::string editLine = "--edit [LEVEL.png]\n";
        const std::size_t first = wrong.err.find(editLine);
        EXPECT_NE(first, std::string::npos) << wrong.err;
        EXPECT_EQ(wrong.err.find(editLine, first + 1), std::string::npos) << wrong.err;
    }
    EXPECT_TRUE(fs::is_empty(scratch.path));

    const fs::path notes = scratch.path / "notes.png";
    std::ofstream(notes) << "a level, some day\n";
    const fs::path wide = scratch.path / "wide.png";
    const Bytes header = headerOnlyPng(2000001, 22);
    std::ofstream(wide, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
    for (const auto& [level, said] :
         {std::make_pair(notes, "not a PNG picture (it looks like text)"),
          std::make_pair(wide, "too large (more than 2000000 pixels wide)")}) {
        const Finished refused = runOffline({"--edit", level.string()});
        ASSERT_TRUE(refused.ended);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "kelvane: \"" + level.string() + "\": " + said + "\n");
    }
    // Neither was written to, nor a recovery copy made beside them.
    EXPECT_EQ(contentsOf(notes), "a level, some day\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 2);
}

// The program in the build folder, started from an unrelated folder: it plays the level of
// the tree above its build folder.
TEST(OfflineJobs, AGameInABuildFolderFindsItsTreeFromAnywhere) {
    ScratchFolder scratch("kelvane-offline");
    ASSERT_FALSE(scratch.path.empty());
    const fs::path tree = fs::path(KELVANE_GAME_BINARY).parent_path().parent_path();
    if (!fs::is_directory(tree / "assets")) {
        GTEST_SKIP() << "the program is not built in a folder of the source tree";
    }
    const Finished checked = runOffline({"--check"}, scratch.path.string());
    ASSERT_TRUE(checked.ended);
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_TRUE(startsWith(checked.out,
                           "level: " + (tree / "level editor" / "blueprint.png").string() + "\n"))
        << checked.out;
    EXPECT_EQ(checked.err, "");
}

class RecordedRun : public GameScenario {};

// The first line of the run file's end: "end ticks N goal T damages K".
std::string endLineOf(const std::string& run) {
    const std::size_t end = run.rfind("\nend ticks ");
    return end == std::string::npos ? "" : run.substr(end + 1, run.find('\n', end + 1) - end - 1);
}

TEST_F(RecordedRun, VerifiesToItsRecordedEndAndReplaysToItsLastScreen) {
    std::vector<std::string> rows = roomLevel();
    const int goalColumn = startColumn + 4;
    rows[feetRow][goalColumn] = 'G';
    ASSERT_NO_FATAL_FAILURE(launch(rows, nullptr, {"--record", "my run.txt"}));

    // Played by hand: start, a jump on the way, run into the goal, then the pointer on the
    // win screen's return line.
    ASSERT_NO_FATAL_FAILURE(startPlay());
    ASSERT_TRUE(game.tapKey("w"));
    ASSERT_TRUE(game.pressUntil("d", "the win screen", winScreen(art)));
    ASSERT_TRUE(game.movePointer(600, 442));
    ASSERT_TRUE(game.waitForScreen(
        "the return line turned green under the pointer",
        colourShown(textGreen, {409, 432, 383, 23}, 10, "green text in the return line")));
    std::this_thread::sleep_for(Millis(300));
    const sf::Image lastScreen = game.capture();
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    ASSERT_EQ(exitCode, 0) << game.errors();

    const std::string run = contentsOf(fs::path(game.folder()) / "my run.txt");
    const std::string end = endLineOf(run);
    ASSERT_TRUE(startsWith(end, "end ticks ")) << run;
    EXPECT_EQ(end.find(" goal none"), std::string::npos) << end;
    for (const char* door : {"+Space(Space)", "+W(", "+D(", "pointer=600,442"}) {
        EXPECT_NE(run.find(door), std::string::npos) << door << " missing in\n" << run;
    }

    // Verified with no display: the same goal tick and damages as the live run wrote.
    const Finished verified = runOffline({"--verify", "my run.txt"}, game.folder());
    ASSERT_TRUE(verified.ended);
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    EXPECT_TRUE(
        startsWith(verified.out, "reached the goal at tick " +
                                     end.substr(end.find(" goal ") + 6,
                                                end.find(" damages") - end.find(" goal ") - 6) +
                                     " "))
        << verified.out << "for " << end;
    EXPECT_NE(verified.out.find(", as recorded\n"), std::string::npos) << verified.out;

    // Replayed in the window: from the title screen to the same last screen.
    GameProcess replay;
    const std::string recorded = game.folder();
    ASSERT_TRUE(replay.start(rows,
                             [&](const std::string& folder, std::string& why) {
                                 std::error_code failed;
                                 fs::copy_file(fs::path(recorded) / "my run.txt",
                                               fs::path(folder) / "my run.txt", failed);
                                 why = failed.message();
                                 return !failed;
                             },
                             {"--replay", "my run.txt"}));
    ASSERT_TRUE(replay.findWindow());
    // The window shows before the game moves it to its place: a pointer put on it sooner
    // would end up elsewhere on it. Its first frame is drawn once it stands still.
    ASSERT_TRUE(replay.waitForFirstFrame());
    // Handed over at the end, the game pauses play in a window without the focus.
    ASSERT_TRUE(replay.focus());
    // Once the run has ended the real pointer counts again: it waits where the run left it.
    ASSERT_TRUE(replay.movePointer(600, 442));
    EXPECT_TRUE(replay.waitForScreen(
        "the recorded run's last screen",
        [&](const sf::Image& shot, std::string& seen) {
            if (shot.getSize() != lastScreen.getSize()) {
                seen = "a window of another size";
                return false;
            }
            int differing = 0;
            for (unsigned y = 0; y < shot.getSize().y; ++y) {
                for (unsigned x = 0; x < shot.getSize().x; ++x) {
                    // The line naming the Kelvane folder: each game has its own copy.
                    const bool folderLine = y >= 350 && y < 376 && x >= 252 && x < 950;
                    differing += !folderLine && shot.getPixel(x, y) != lastScreen.getPixel(x, y);
                }
            }
            seen = std::to_string(differing) + " pixels differ";
            return differing == 0;
        },
        Millis(20000)));
}

} // namespace
