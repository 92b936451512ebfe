// Runs with no window: a session on an uneven clock plays back tick for tick from its file,
// --verify says how a run ends and what is wrong with a file, and a run given no level plays
// the one it names, with a note when its tiles have changed.
#include "app/command_line.h"
#include "app/input/door.h"
#include "app/input/key_rules.h"
#include "app/input/mouse.h"
#include "app/input/mouse_thread.h"
#include "app/loop/headless.h"
#include "app/loop/main_loop.h"
#include "app/loop/scheduler.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "app/runs/recorder.h"
#include "app/verify.h"
#include "common/state.h"
#include "game/notices.h"
#include "game/title_demo.h"
#include "player/player.h"
#include "support/file_size_limit.h"
#include "support/harness.h"
#include "support/scratch_places.h"
#include "ui/demo.h"
#include "ui/notice.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_file.h"
#include "world/play.h"
#include "world/play_state.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> shortLevel = {"", "", "S  B     ", "##########################"};

// What a tick leaves behind that the outside world could have changed.
std::string stateAfterTick() {
    std::ostringstream out;
    out << player.x << ',' << player.y << " scroll " << scrollX << " carrying " << player.carrying
        << " paused " << paused << " title " << onTitleScreen << " demo " << demoState << '/'
        << demoX << " toggled " << lastPauseToggleMs << " pointer " << mouseState.x << ','
        << mouseState.y;
    return out.str();
}

std::vector<std::string> liveTrace;

// A tick on an uneven clock: it falls due `late` ms after its slot, as on a busy machine,
// so the rules' clock readings are not what an even 34 ms clock would give.
void tickLate(int late) {
    fakeNowMs = lastTickMs + tickSlotMs + late;
    runDueTicks();
    liveTrace.push_back(stateAfterTick());
}

void tap(Key key) {
    pressKey(key);
    releaseKey(key);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Plays a session that uses every door: the title demo's waits, keys, a pick-up, two
// Escapes whose guard only the real readings let through, a blur, a click and a lost pad.
std::string recordSession() {
    resetWithoutWindow();
    loadLevelFromRows(shortLevel);
    liveTrace.clear();
    std::string problem;
    EXPECT_TRUE(openRunRecording("run.txt", problem)) << problem;
    startRecording("blueprint.png");

    for (int t = 0; t < 260; ++t) { // past the demo's first pause
        tickLate(t * 7 % 23);
    }
    tap(Key::Space);
    pressKey(Key::D);
    for (int t = 0; t < 12; ++t) {
        tickLate(t % 5 * 6);
    }
    releaseKey(Key::D);
    tap(Key::Space);
    tickLate(0);
    tap(Key::Escape);
    for (int t = 0; t < 14; ++t) {
        tickLate(t == 13 ? 30 : 0);
    }
    // 476 ms on the even clock, 506 ms on this one: only the real reading resumes play.
    tap(Key::Escape);
    tickLate(3);
    pressKey(Key::D);
    tickLate(9);
    fakeFocus = false;
    checkFocus();
    fakeFocus = true;
    tickLate(4);
    fakePointer = {200, 80}; // on "Back to Menu"
    pollMouseOnce();
    tickLate(2);
    // The press's poll sees the pointer on the button and moves it on, and a tick runs (its
    // pass was under way) before the next pass serves the click: the replay clicks at the
    // button and puts the pointer where it went.
    heldButtons.insert(sf::Mouse::Left);
    fakePointer = {640, 360};
    pollMouseOnce();
    heldButtons.clear();
    tickLate(11);
    serveHeldClick();
    for (int t = 0; t < 4; ++t) {
        tickLate(11);
    }
    // Back in play, a pad plugged in and pulled out again pauses it.
    tap(Key::Space);
    plugPad();
    tickLate(5);
    unplugPad();
    tickLate(8);
    finishRecording();
    return readFile("run.txt");
}

std::vector<std::string> playBack(const std::string& text) {
    GameRun run;
    std::string error;
    EXPECT_TRUE(parseRun(text, run, error)) << error;
    // The same start, on the scripted clock's even ticks.
    resetWithoutWindow();
    loadLevelFromRows(shortLevel);
    std::vector<std::string> trace;
    playRun(run, run.end.ticks, nullptr, [&](int) { trace.push_back(stateAfterTick()); });
    return trace;
}

TEST(Runs, ARecordedSessionPlaysBackTickForTick) {
    const std::string recorded = recordSession();
    for (const char* door : {"\nlevel \"blueprint.png\"\n", "\nchecksum ", "+Space(", "-Space(",
                             "+Esc(", "clock=", " blur", "pointer=200,80", "click=200,80",
                             "padlost", "\n0 pointer=0,0", "\nend ticks "}) {
        EXPECT_NE(recorded.find(door), std::string::npos) << door << " missing in\n" << recorded;
    }
    ASSERT_NE(liveTrace.back().find("paused 1 title 0"), std::string::npos) << liveTrace.back();

    const std::vector<std::string> played = playBack(recorded);
    ASSERT_EQ(played.size(), liveTrace.size());
    for (std::size_t t = 0; t < played.size(); ++t) {
        ASSERT_EQ(played[t], liveTrace[t]) << "tick " << t;
    }

    // Without its clock readings the same keys tell another story: the second Escape falls
    // inside the guard and play stays paused.
    const std::string withoutClock =
        std::regex_replace(std::regex_replace(recorded, std::regex(" clock=-?[0-9]+"), ""),
                           std::regex("\n[0-9]+(?=\n)"), "");
    const std::vector<std::string> unclocked = playBack(withoutClock);
    EXPECT_NE(unclocked, liveTrace);
}

// A recording that would break a limit of the reader stops before it, with its end line
// written and a word in the window, so the game never writes a run it cannot read back.
TEST(Runs, ARecordingStopsWithinTheReadersLimits) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    Input pointer;
    pointer.kind = Input::Pointer;
    pointer.x = INT_MIN;
    pointer.y = INT_MIN;
    Input blur;
    blur.kind = Input::Focus;
    blur.focused = false;
    const struct {
        const char* limit;
        int idleTicks;  // skipped after the first tick
        Input item;     // what crams each tick...
        int itemsATick; // ...this many times
        std::string notice;
    } limits[] = {
        {"past 24 hours", maxRunTick - 3, pointer, 1, "24 hours"},
        {"past the size", 0, pointer, 200000, "64 MB"},
        // Short items reach the item cap long before the size's.
        {"past the items", 0, blur, 300000, std::to_string(maxRunItems) + " items"},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.limit);
        resetWithoutWindow();
        loadLevelFromRows(shortLevel);
        std::string problem;
        ASSERT_TRUE(openRunRecording("capped.txt", problem)) << problem;
        startRecording("blueprint.png");
        tap(Key::Space);
        tickLate(0);
        ticksRun += limit.idleTicks;
        for (int t = 0; t < 40 && runMode == RecordingRun; ++t) {
            inputTape.assign(limit.itemsATick, limit.item);
            tickLate(0);
        }
        EXPECT_EQ(runMode, NoRun);
        EXPECT_NE(noticeText.find(limit.notice), std::string::npos) << noticeText;
        finishRecording(); // the window closes later: nothing more is written
        EXPECT_LE(fs::file_size("capped.txt"), static_cast<std::uintmax_t>(maxRunFileBytes));
        GameRun run;
        std::string error;
        ASSERT_TRUE(readRunFile("capped.txt", run, error)) << error;
        EXPECT_TRUE(run.endWritten);
        if (limit.idleTicks > 0) {
            EXPECT_EQ(run.end.ticks, maxRunTick);
        }
    }
}

// A disk that fills during play: the write that fails is said at once on standard error and
// in the window, the recording stops, the run file named is as it was, nothing is left
// beside it, and the game is to end with exit status 1.
TEST(Runs, ARecordingThatCannotBeWrittenStopsAndLeavesTheFileAsItWas) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    resetWithoutWindow();
    loadLevelFromRows(shortLevel);
    const fs::path target = places.work / "run.txt";
    const std::string earlier = "level \"blueprint.png\"\n0 Space\n";
    writeText(target, earlier);
    std::string problem;
    ASSERT_TRUE(openRunRecording(target.string(), problem)) << problem;
    startRecording("blueprint.png");
    ASSERT_EQ(runMode, RecordingRun);
    tap(Key::Space);
    tickLate(0);
    ASSERT_EQ(runMode, RecordingRun);
    testing::internal::CaptureStderr();
    {
        // Not one more byte fits.
        fs::path beingWritten;
        for (const fs::directory_entry& entry : fs::directory_iterator(places.work)) {
            beingWritten = entry.path().filename() != "run.txt" ? entry.path() : beingWritten;
        }
        ASSERT_FALSE(beingWritten.empty());
        const FileSizeLimit fullDisk(fs::file_size(beingWritten));
        pressKey(Key::D);
        tickLate(0);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "kelvane: \"" + target.string() +
                        "\": the recording stopped: cannot be written (larger than the system "
                        "lets a file grow); the file is as it was\n");
    EXPECT_EQ(noticeText,
              "Recording stopped: the run cannot be written (larger than the system lets a file "
              "grow)");
    EXPECT_EQ(runMode, NoRun);
    EXPECT_TRUE(recordingFailed);
    finishRecording(); // the window closes later: nothing more is written
    EXPECT_EQ(readFile(target.string()), earlier);
    EXPECT_EQ(everythingUnder(places.work), std::set<std::string>{"run.txt"});
}

TEST(Runs, PlayRunSendsItemsBeforeTheirTickAndStopsWhenAsked) {
    resetWithoutWindow();
    loadLevelFromRows({"", "", "       S", "########################################"});
    startPlay();
    GameRun walk;
    std::string error;
    // D down before tick 0 and up before tick 5: exactly five moves from rest.
    ASSERT_TRUE(parseRun("0 +D\n5 -D", walk, error)) << error;

    EXPECT_EQ(playRun(walk, 10, nullptr), 10);
    EXPECT_NEAR(player.x, 210 + 5.0 + 5.01 + 5.03 + 5.06 + 5.10, 1e-9);

    resetWithoutWindow();
    loadLevelFromRows({"", "", "       S", "########################################"});
    startPlay();
    // The first move reaches 215, the second passes it: the run ends after tick 1.
    EXPECT_EQ(playRun(walk, 10, [] { return player.x > 215; }), 2);
}

TEST(Runs, AReplayShutsOutTheViewerUntilAKeyOrItsEndHandsOver) {
    resetWithoutWindow();
    loadLevelFromRows(shortLevel);
    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun("0 Space +D(D)\nend ticks 6 goal none damages 0\n", run, error)) << error;
    startPlayback(run, true);
    ticks(2);
    ASSERT_TRUE(moveRightHeld);

    // The viewer's click and key release change nothing while the run plays.
    sf::Event event{};
    event.type = sf::Event::MouseButtonPressed;
    event.mouseButton.button = sf::Mouse::Left;
    handleEvent(event);
    EXPECT_FALSE(leftPressLatched.load());
    event.type = sf::Event::KeyReleased;
    event.key.code = Key::D;
    handleEvent(event);
    EXPECT_TRUE(moveRightHeld);
    EXPECT_EQ(runMode.load(), PlayingRun);

    // The run's end hands the game back: the scripted keyboard counts again.
    ticks(4);
    EXPECT_EQ(runMode.load(), NoRun);
    releaseKey(Key::D);
    EXPECT_FALSE(moveRightHeld);

    // And any key does so at once, then is played.
    startPlayback(run, true);
    heldKeys.insert(Key::A);
    event.type = sf::Event::KeyPressed;
    event.key.code = Key::A;
    handleEvent(event);
    EXPECT_EQ(runMode.load(), NoRun);
    EXPECT_TRUE(moveLeftHeld);
    heldKeys.clear();
}

// A replay in the window wears its mark with the run's time, drawn last in each tick, until
// a key takes over; a run played with no viewer (the gallery, --verify) draws none.
TEST(Runs, AReplayIsMarkedOnScreenUntilAKeyTakesOver) {
    resetWithoutWindow();
    loadLevelFromRows(shortLevel);
    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun("0 Space\nend ticks 100 goal none damages 0\n", run, error)) << error;
    const auto marks = [] {
        std::vector<std::string> found;
        for (const DrawItem& item : drawnItems) {
            if (item.kind == DrawText && item.text.toAnsiString().rfind("Replay", 0) == 0) {
                found.push_back(item.text.toAnsiString());
            }
        }
        return found;
    };

    recordDrawing();
    playRun(run, 40, nullptr);
    EXPECT_TRUE(marks().empty());

    startPlayback(run, true);
    recordDrawing();
    ticks(60);
    // 59 ticks of 34 ms: the mark's clock is the run's, not the viewer's.
    ASSERT_FALSE(marks().empty());
    EXPECT_EQ(marks().back(), "Replay 0:02");
    EXPECT_EQ(drawnItems.back().text.toAnsiString(), "Replay 0:02") << "drawn last";

    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = Key::A;
    handleEvent(event);
    recordDrawing();
    ticks(2);
    EXPECT_TRUE(marks().empty());
}

struct Verified {
    int code;
    std::string out;
    std::string err;
};

// --verify of run text on the level beside it, blueprint.png.
Verified verify(const std::string& text, const std::string& level = "level editor/blueprint.png") {
    {
        std::ofstream file("run.txt");
        file << text;
    }
    std::ostringstream out, err;
    const int code = verifyRun("run.txt", level, out, err);
    return {code, out.str(), err.str()};
}

TEST(Verify, SaysHowTheRunEndedAndWhetherItWasRecordedSo) {
    resetWithoutWindow();
    useBlueprint(blueprintFromRows({"", "", "S  G", "####"}));

    // First with no end line: the tick the goal is reached in, whatever it is.
    const Verified open = verify("0 Space +D\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_match(
        open.out, found,
        std::regex("reached the goal at tick ([0-9]+) \\(([0-9.]+) seconds of game time\\) "
                   "with 0 damages; the run file has no end line to compare with\n")))
        << open.out << open.err;
    EXPECT_EQ(open.code, 0);
    const int goal = std::stoi(found[1]);
    EXPECT_NEAR(std::stod(found[2]), (goal + 1) * 0.034, 0.05);
    const std::string goalLine = "end ticks " + std::to_string(goal + 1) + " goal ";

    const struct {
        std::string end;
        int code;
        std::string said; // what the line ends with
    } cases[] = {
        {goalLine + std::to_string(goal) + " damages 0", 0, "with 0 damages, as recorded\n"},
        {goalLine + std::to_string(goal - 1) + " damages 0", 0,
         "; the recording reached the goal at tick " + std::to_string(goal - 1)},
        {goalLine + std::to_string(goal) + " damages 1", 0, "with 1 damage"},
        {"end ticks 40 goal none damages 0", 0, "; the recording did not reach the goal"},
    };
    for (const auto& test : cases) {
        const Verified result = verify("0 Space +D\n" + test.end + "\n");
        EXPECT_EQ(result.code, test.code) << test.end;
        EXPECT_NE(result.out.find(test.said), std::string::npos) << test.end << ": " << result.out;
    }

    // Standing still: no goal, exit 1, played to the recorded end.
    const Verified still = verify("0 Space\nend ticks 40 goal none damages 0\n");
    EXPECT_EQ(still.code, 1);
    EXPECT_EQ(still.out, "did not reach the goal: the run ended at tick 40 (1.4 seconds of game "
                         "time) with 0 damages, as recorded\n");
}

TEST(Verify, ARunOfAnotherLevelIsPlayedWithANoteFirst) {
    resetWithoutWindow();
    useBlueprint(blueprintFromRows({"", "", "S  G", "####"}));
    const std::string now = checksumText(tileChecksum(blueprintFromRows({"", "", "S  G", "####"})));
    const struct {
        const char* recordedOn;
        std::string note;
    } cases[] = {
        {"old.png", "note: the run was recorded on another level (\"old.png\", checksum "
                    "0123456789abcdef); playing it on \"level editor/blueprint.png\" (checksum " +
                        now + ")\n"},
        // The same file name: naming the file twice would tell nothing.
        {"blueprint.png", "note: the level has changed since this run was recorded (checksum "
                          "0123456789abcdef, now " +
                              now + ")\n"},
    };
    for (const auto& c : cases) {
        const Verified result = verify("level \"" + std::string(c.recordedOn) +
                                       "\"\nchecksum 0123456789abcdef\n0 Space +D\n");
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.out.rfind(c.note + "reached the goal at tick ", 0), 0u) << result.out;
    }
}

TEST(Verify, AWrongFileOrLevelIsSaidOnStandardError) {
    resetWithoutWindow();
    useBlueprint(blueprintFromRows({"", "", "S  G", "####"}));
    const Verified malformed = verify("0 Space\n3 +D +Jump\n");
    EXPECT_EQ(malformed.code, 2);
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(malformed.err, "kelvane: \"run.txt\": line 2: unknown key \"Jump\"\n");

    std::ostringstream out, err;
    EXPECT_EQ(verifyRun("no such run.txt", "level editor/blueprint.png", out, err), 2);
    EXPECT_EQ(err.str(), "kelvane: \"no such run.txt\": no such file\n");

    const Verified noLevel = verify("0 Space\n", "missing.png");
    EXPECT_EQ(noLevel.code, 1);
    EXPECT_EQ(noLevel.out, "");
    EXPECT_NE(noLevel.err.find("missing.png"), std::string::npos) << noLevel.err;
}

TEST(LevelChecksum, NamesTheTilesNotTheFile) {
    sf::Image painted = blueprintFromRows({"", "", "S  G", "####"});
    const std::uint64_t original = tileChecksum(painted);
    // An empty tile painted another colour, or a picture cut short of the empty rows,
    // reads as the same level; one tile changed does not.
    sf::Image recoloured = painted;
    recoloured.setPixel(5, 5, sf::Color(10, 200, 30));
    EXPECT_EQ(tileChecksum(recoloured), original);
    sf::Image shorter;
    shorter.create(painted.getSize().x, 4);
    shorter.copy(painted, 0, 0, sf::IntRect(0, 0, int(painted.getSize().x), 4));
    EXPECT_EQ(tileChecksum(shorter), original);
    sf::Image moved = painted;
    moved.setPixel(3, 2, sf::Color::White);
    moved.setPixel(2, 2, sf::Color::Green);
    EXPECT_NE(tileChecksum(moved), original);
    sf::Image wider;
    wider.create(painted.getSize().x + 1, 22, sf::Color::White);
    wider.copy(painted, 0, 0);
    EXPECT_NE(tileChecksum(wider), original);
}

// A run of the level "mine.png" (tiles `recorded`), in runs/ of a scratch tree whose level
// folder is "level editor".
struct RunLevelCase {
    const char* name;
    const char* beside;   // runs/mine.png: "recorded", "changed" or nothing
    const char* inFolder; // level editor/mine.png: the same
    const char* played;   // the level played, or "" when none is found
    bool note;            // that the level has changed is said first
};

void PrintTo(const RunLevelCase& c, std::ostream* out) {
    *out << c.name;
}

class RunLevelLookup : public ::testing::TestWithParam<RunLevelCase> {};

TEST_P(RunLevelLookup, WithNoLevelGivenARunPlaysOnTheFileItNames) {
    const RunLevelCase& c = GetParam();
    resetWithoutWindow();
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const sf::Image recorded = blueprintFromRows({"", "", "S  G", "####"});
    const sf::Image changed = blueprintFromRows({"", "", "S   G", "#####"});
    layOutGameData(places.work, changed);
    fs::create_directory(places.work / "runs");
    const auto place = [&](const char* which, const char* file) {
        const std::string kind = which == nullptr ? "" : which;
        if (!kind.empty()) {
            ASSERT_TRUE((kind == "recorded" ? recorded : changed).saveToFile(file));
        }
    };
    place(c.beside, "runs/mine.png");
    place(c.inFolder, "level editor/mine.png");
    writeText(places.work / "runs" / "run.txt", "level \"mine.png\"\nchecksum " +
                                                    checksumText(tileChecksum(recorded)) +
                                                    "\n0 Space +D\n");
    for (const char* job : {"--verify", "--replay"}) {
        SCOPED_TRACE(job);
        levelPath = blueprintPath;
        const CommandOutcome outcome = runKelvane({job, "runs/run.txt"});
        if (std::string(c.played).empty()) {
            EXPECT_EQ(outcome.code, exitFailed);
            EXPECT_EQ(outcome.err, "kelvane: cannot find the run's level: neither "
                                   "\"runs/mine.png\" nor \"level editor/mine.png\" exists; "
                                   "give the level after the run file\n");
            continue;
        }
        EXPECT_EQ(levelPath, c.played) << outcome.out << outcome.err;
        const bool verifying = std::string(job) == "--verify";
        EXPECT_EQ(outcome.code, verifying ? exitDone : playTheGame) << outcome.out << outcome.err;
        const std::string said = verifying ? outcome.out : outcome.err;
        const std::string changedNote = std::string(verifying ? "" : "kelvane: ") +
                                        "note: the level has changed since this run was recorded";
        EXPECT_EQ(said.rfind(changedNote, 0) == 0, c.note) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunLevelLookup,
    ::testing::Values(
        RunLevelCase{"BesideTheRunFirst", "recorded", "recorded", "runs/mine.png", false},
        RunLevelCase{"TheMatchingTilesWin", "changed", "recorded", "level editor/mine.png", false},
        RunLevelCase{"OnlyInTheLevelFolder", nullptr, "recorded", "level editor/mine.png", false},
        RunLevelCase{"NoneMatchesTheFirstThatExists", "changed", "changed", "runs/mine.png", true},
        RunLevelCase{"OnlyAChangedOneInTheLevelFolder", nullptr, "changed", "level editor/mine.png",
                     true},
        RunLevelCase{"Nowhere", nullptr, nullptr, "", false}),
    [](const ::testing::TestParamInfo<RunLevelCase>& info) {
        return std::string(info.param.name);
    });

TEST(RunLevel, ARunWithoutALevelLinePlaysTheDefaultLevel) {
    resetWithoutWindow();
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"", "", "S  G", "####"}));
    fs::create_directory(places.work / "runs");
    ASSERT_TRUE(blueprintFromRows({"S"}).saveToFile("runs/blueprint.png"));
    writeText(places.work / "runs" / "run.txt", "0 Space +D\n");
    for (const char* job : {"--verify", "--replay"}) {
        levelPath = "elsewhere.png";
        const CommandOutcome outcome = runKelvane({job, "runs/run.txt"});
        EXPECT_NE(outcome.code, exitFailed) << job << outcome.err;
        EXPECT_EQ(levelPath, blueprintPath) << job;
    }
}

// The level's name is the run file's, and the run file is anyone's: it never leads the game
// out of the two folders it is looked for in, not even when a level is given.
TEST(RunLevel, ALevelNameWithAFolderIsAWrongRunFile) {
    resetWithoutWindow();
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"", "", "S  G", "####"}));
    ASSERT_TRUE(blueprintFromRows({"", "", "S  G", "####"}).saveToFile("secret.png"));
    fs::create_directory(places.work / "runs");
    for (const std::string& name :
         {std::string("../secret.png"), std::string("/tmp/secret.png"), std::string("..")}) {
        writeText(places.work / "runs" / "run.txt",
                  "# recorded elsewhere\nlevel \"" + name + "\"\n0 Space +D\n");
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--verify", "runs/run.txt"},
              {"--replay", "runs/run.txt"},
              {"--verify", "runs/run.txt", "secret.png"}}) {
            levelPath = blueprintPath;
            const CommandOutcome outcome = runKelvane(arguments);
            EXPECT_EQ(outcome.code, exitMisuse) << name << " " << arguments[0];
            EXPECT_EQ(outcome.err.rfind("kelvane: \"runs/run.txt\": line 2: ", 0), 0u)
                << outcome.err;
            EXPECT_EQ(levelPath, blueprintPath);
        }
    }
}

TEST(RunLevel, AReplayOnAChangedLevelPlaysWithANoteBeforeTheWindow) {
    resetWithoutWindow();
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"", "", "S  G", "####"}));
    fs::create_directory(places.work / "level editor" / "mine");
    const std::string level = "level editor/mine/my level.png";
    ASSERT_TRUE(blueprintFromRows({"", "", "S   G", "#####"}).saveToFile(level));
    const struct {
        const char* recordedOn;
        std::string note;
    } cases[] = {
        {"my level.png", "kelvane: note: the level has changed since this run was recorded; it "
                         "may not go as it did\n"},
        {"old.png", "kelvane: note: this run was recorded on \"old.png\"; it may not go as it "
                    "did\n"},
    };
    for (const auto& c : cases) {
        writeText(places.work / "run.txt", "level \"" + std::string(c.recordedOn) +
                                               "\"\nchecksum 0123456789abcdef\n0 Space +D\n");
        const CommandOutcome outcome = runKelvane({"--replay", "run.txt", level});
        EXPECT_EQ(outcome.code, playTheGame) << outcome.err;
        EXPECT_EQ(outcome.plan.job, Job::Replay);
        EXPECT_TRUE(outcome.plan.replay.checksumWritten);
        EXPECT_EQ(levelPath, level);
        EXPECT_EQ(outcome.err, c.note);
        EXPECT_EQ(outcome.out, "");
    }
}

} // namespace
