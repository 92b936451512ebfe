// What the real binary writes, with no display: --preview and --record onto the level, a run,
// a picture, a link, a full disk and /dev/full, each leaving the file as it was or whole; and
// in play, a recording whose file fails, and one left by a game that died.
#include "game_process.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch folder with the game's data as a clone has it (the pictures linked, the level
// folder copied); its path is empty when it could not be laid out.
struct Workshop : ScratchFolder {
    Workshop() : ScratchFolder("kelvane-writes") {
        if (path.empty()) {
            return;
        }
        std::error_code error;
        fs::create_directory_symlink(fs::path(KELVANE_SOURCE_DIR) / "assets", path / "assets",
                                     error);
        fs::copy(fs::path(KELVANE_SOURCE_DIR) / "level editor", path / "level editor", error);
        if (error) {
            fs::remove_all(path, error);
            path.clear();
        }
    }
};

std::string contentsOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every name under the folder (links not followed), with each regular file's bytes.
std::set<std::string> snapshot(const fs::path& folder) {
    std::set<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().lexically_relative(folder).string();
        found.insert(entry->is_regular_file() && !entry->is_symlink()
                         ? name + ": " + contentsOf(entry->path())
                         : name);
    }
    return found;
}

struct Finished {
    bool ended = false;
    int exitCode = -1;
    std::string err;
};

enum Disk { Roomy, Full };

// The game in `folder` with no display; on a full disk, files cannot grow past 4 KB and a
// write past that fails, as on a disk with no room left.
Finished runIn(const fs::path& folder, const std::vector<std::string>& arguments,
               Disk disk = Roomy) {
    std::string program = KELVANE_GAME_BINARY;
    std::vector<std::string> words = arguments;
    if (disk == Full) {
        words.insert(words.begin(),
                     {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"", KELVANE_GAME_BINARY});
        program = "/bin/sh";
    }
    Finished finished;
    GameProcess job;
    if (job.startProgram(program, {"DISPLAY"}, words, folder.string()) &&
        job.waitForExit(finished.exitCode, Millis(20000))) {
        finished.ended = true;
        finished.err = job.errors();
    }
    return finished;
}

const std::string run = "# A run of Kelvane.\nlevel \"blueprint.png\"\n0 Space\n";
const std::string noDisplay =
    "kelvane: cannot open the display; Kelvane needs a graphical desktop (is DISPLAY set?)\n";

struct WriteCase {
    const char* name;
    std::vector<std::string> arguments;
    // Makes what the case writes onto, in the workshop.
    std::function<void(const fs::path& folder)> arrange;
    Disk disk;
    int code;
    std::string said; // all of standard error
    // The file that must be a whole new preview afterwards, or "" when nothing may change.
    const char* drawn;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

// An earlier preview, of another level than the one drawn now.
void earlierPreview(const fs::path& folder, const std::string& name) {
    const Finished made =
        runIn(folder, {"--preview", name, (folder / "level editor" / "template.png").string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
}

void link(const fs::path& folder, const std::string& to, const std::string& name) {
    fs::create_symlink(to, folder / name);
}

const char* const notAPreview = "not written over: it is not a preview drawn by kelvane, the "
                                "only pictures --preview writes over\n";
const char* const notARun = "not written over: it is not a run (its first line that is not "
                            "a comment is not a level line)\n";

const WriteCase writeCases[] = {
    {"PreviewOntoTheLevel",
     {"--preview", "level editor/blueprint.png"},
     nullptr,
     Roomy,
     1,
     "kelvane: \"level editor/blueprint.png\": not written over: it is the level being read\n",
     ""},
    {"PreviewOntoALinkToTheLevel",
     {"--preview", "look.png"},
     [](const fs::path& f) { link(f, "level editor/blueprint.png", "look.png"); },
     Roomy,
     1,
     "kelvane: \"look.png\": not written over: it is the level being read\n",
     ""},
    {"PreviewOntoARun",
     {"--preview", "run.png"},
     [](const fs::path& f) { writeText(f / "run.png", run); },
     Roomy,
     1,
     std::string("kelvane: \"run.png\": ") + notAPreview,
     ""},
    {"PreviewOntoAnotherPicture",
     {"--preview", "level editor/template.png"},
     nullptr,
     Roomy,
     1,
     std::string("kelvane: \"level editor/template.png\": ") + notAPreview,
     ""},
    {"PreviewOntoAnEarlierPreview",
     {"--preview", "look.png"},
     [](const fs::path& f) { earlierPreview(f, "look.png"); },
     Roomy,
     0,
     "",
     "look.png"},
    {"PreviewOntoALinkToAnEarlierPreview",
     {"--preview", "look.png"},
     [](const fs::path& f) {
         fs::create_directory(f / "previews");
         earlierPreview(f, "previews/shipped.png");
         link(f, "previews/shipped.png", "look.png");
     },
     Roomy,
     0,
     "",
     "previews/shipped.png"},
    {"PreviewOnAFullDisk",
     {"--preview", "look.png"},
     [](const fs::path& f) { earlierPreview(f, "look.png"); },
     Full,
     1,
     "kelvane: \"look.png\": cannot be written (larger than the system lets a file grow)\n",
     ""},
    {"PreviewOntoDevFull",
     {"--preview", "full.png"},
     [](const fs::path& f) { link(f, "/dev/full", "full.png"); },
     Roomy,
     1,
     "kelvane: \"full.png\": cannot be written (no space left on the disk)\n",
     ""},
    {"RecordOntoTheLevel",
     {"--record", "level editor/blueprint.png"},
     nullptr,
     Roomy,
     1,
     "kelvane: \"level editor/blueprint.png\": not written over: it is the level being "
     "played\n",
     ""},
    {"RecordOntoARun",
     {"--record", "my run.txt"},
     [](const fs::path& f) { writeText(f / "my run.txt", run); },
     Roomy,
     1,
     noDisplay,
     ""},
    {"RecordOntoAPicture",
     {"--record", "level editor/template.png"},
     nullptr,
     Roomy,
     1,
     std::string("kelvane: \"level editor/template.png\": ") + notARun,
     ""},
    {"RecordOntoALinkToARun",
     {"--record", "link.txt"},
     [](const fs::path& f) {
         fs::create_directory(f / "runs");
         writeText(f / "runs" / "my run.txt", run);
         link(f, "runs/my run.txt", "link.txt");
     },
     Roomy,
     1,
     noDisplay,
     ""},
    {"RecordOnAFullDisk",
     {"--record", "my run.txt"},
     [](const fs::path& f) { writeText(f / "my run.txt", run); },
     Full,
     1,
     noDisplay,
     ""},
    {"RecordOntoDevFull", {"--record", "/dev/full"}, nullptr, Roomy, 1, noDisplay, ""},
};

class FileWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FileWrites, LeaveTheFileAsItWasOrWholeAndSayWhy) {
    const WriteCase& c = GetParam();
    if (c.name == std::string("PreviewOntoDevFull") && !fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    Workshop workshop;
    ASSERT_FALSE(workshop.path.empty());
    if (c.arrange) {
        c.arrange(workshop.path);
    }
    const std::set<std::string> before = snapshot(workshop.path);
    const std::string earlier = c.drawn[0] ? contentsOf(workshop.path / c.drawn) : "";
    const bool linked = fs::is_symlink(workshop.path / "look.png");

    const Finished finished = runIn(workshop.path, c.arguments, c.disk);
    ASSERT_TRUE(finished.ended);
    EXPECT_EQ(finished.exitCode, c.code) << finished.err;
    EXPECT_EQ(finished.err, c.said);
    if (c.drawn[0] == '\0') {
        EXPECT_EQ(snapshot(workshop.path), before);
        return;
    }
    // The new preview took the old one's place whole: the shipped level, 144 columns. A link
    // stays a link, and nothing else came or went.
    sf::Image picture;
    ASSERT_TRUE(picture.loadFromFile((workshop.path / c.drawn).string()));
    EXPECT_EQ(picture.getSize(), sf::Vector2u(144 * 30, 660));
    EXPECT_NE(contentsOf(workshop.path / c.drawn), earlier);
    EXPECT_EQ(fs::is_symlink(workshop.path / "look.png"), linked);
    const auto namesOf = [](const std::set<std::string>& entries) {
        std::set<std::string> names;
        for (const std::string& entry : entries) {
            names.insert(entry.substr(0, entry.find(':')));
        }
        return names;
    };
    EXPECT_EQ(namesOf(snapshot(workshop.path)), namesOf(before));
}

INSTANTIATE_TEST_SUITE_P(Table, FileWrites, ::testing::ValuesIn(writeCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             return std::string(info.param.name);
                         });

// A disk that really fills: a small tmpfs of its own in a user namespace, holding an earlier
// preview with too little room beside it for the new one.
TEST(FileWritesOnASmallDisk, APreviewThatDoesNotFitLeavesTheEarlierOne) {
    Workshop workshop;
    ASSERT_FALSE(workshop.path.empty());
    earlierPreview(workshop.path, "seed.png");
    fs::create_directory(workshop.path / "disk");
    const std::uintmax_t pages = (fs::file_size(workshop.path / "seed.png") + 4095) / 4096;
    const std::string script = "mount -t tmpfs -o size=" + std::to_string(pages * 4 + 32) +
                               "k kelvane disk && cp seed.png disk/look.png && ls -A disk > "
                               "before.txt || exit 99; \"$0\" \"$@\"; code=$?; "
                               "cp disk/look.png after.png; ls -A disk > after.txt; exit $code";
    Finished finished;
    GameProcess job;
    ASSERT_TRUE(job.startProgram(
        "unshare", {"DISPLAY"},
        {"-rm", "sh", "-c", script, KELVANE_GAME_BINARY, "--preview", "disk/look.png"},
        workshop.path.string()));
    ASSERT_TRUE(job.waitForExit(finished.exitCode, Millis(20000)));
    if (!fs::exists(workshop.path / "before.txt")) {
        GTEST_SKIP() << "no tmpfs in a user namespace here: " << job.errors();
    }
    EXPECT_EQ(finished.exitCode, 1);
    EXPECT_EQ(job.errors(),
              "kelvane: \"disk/look.png\": cannot be written (no space left on the disk)\n");
    EXPECT_EQ(contentsOf(workshop.path / "after.png"), contentsOf(workshop.path / "seed.png"));
    EXPECT_EQ(contentsOf(workshop.path / "after.txt"), "look.png\n");
}

// With a window: a recording whose file fails in play is said at once, and the game, played
// on, ends with exit status 1 when its window is closed.
TEST(RecordingInPlay, AFileThatFailsIsSaidAndTheGameEndsWithExitOne) {
    GameProcess game;
    ASSERT_TRUE(game.start({}, nullptr, {"--record", "/dev/full"}));
    ASSERT_TRUE(game.findWindow());
    ASSERT_TRUE(game.waitForFirstFrame());
    const std::string said = "kelvane: \"/dev/full\": the recording stopped: cannot be written "
                             "(no space left on the disk); the file is as it was\n";
    // Only the window system's own words may come before it (Mesa on vertical sync).
    const auto saidIt = [&] { return game.errors().find(said) != std::string::npos; };
    for (int wait = 0; wait < 50 * timeScale && !saidIt(); ++wait) {
        std::this_thread::sleep_for(Millis(100));
    }
    EXPECT_TRUE(saidIt()) << game.errors();
    EXPECT_EQ(game.errors().find("kelvane: "), game.errors().find(said)) << game.errors();
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 1);
}

// A game that dies while recording leaves its run beside the file it was to become, and the
// next start names it.
TEST(RecordingInPlay, AGameThatDiesLeavesItsRunForTheNextStartToName) {
    GameProcess game;
    ASSERT_TRUE(game.start({}, nullptr, {"--record", "my run.txt"}));
    ASSERT_TRUE(game.findWindow());
    ASSERT_TRUE(game.waitForFirstFrame());
    kill(game.pid(), SIGKILL);
    for (int wait = 0; wait < 50 && game.running(); ++wait) {
        std::this_thread::sleep_for(Millis(100));
    }
    ASSERT_FALSE(game.running());
    const fs::path folder = game.folder();
    EXPECT_FALSE(fs::exists(folder / "my run.txt"));
    std::string left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        left = name.rfind("my run.txt.recording-", 0) == 0 ? name : left;
    }
    ASSERT_EQ(left.size(), std::string("my run.txt.recording-XXXXXX").size()) << left;
    EXPECT_NE(contentsOf(folder / left).find("\nlevel \"blueprint.png\"\n"), std::string::npos);

    const Finished next = runIn(folder, {"--record", "my run.txt"});
    EXPECT_EQ(next.exitCode, 1);
    EXPECT_EQ(next.err, "kelvane: \"" + left +
                            "\": an unfinished run, left by a game that ended while recording; "
                            "rename it to keep it\n" +
                            noDisplay);
    EXPECT_TRUE(fs::exists(folder / left));
}

} // namespace
