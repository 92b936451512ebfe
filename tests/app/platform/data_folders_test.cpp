// Where the game finds its data: beside it in a source tree, above its program in a build
// folder, installed with the player's folder made whole even after a full disk, or nowhere
// with every place named; and the Kelvane folder as the win screen shows it.
#include "app/platform/data_folders.h"
#include "common/state.h"
#include "support/file_size_limit.h"
#include "support/harness.h"
#include "support/scratch_places.h"
#include "world/level_file.h"

#include <SFML/System/String.hpp>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ShownCase {
    const char* folder;
    const char* home;
    std::size_t room;
    const char* shown;
};

TEST(KelvaneFolder, ShownWithTheHomeFolderAsTildeAndShortenedInTheMiddle) {
    const ShownCase cases[] = {
        {"/home/ana/.local/share/kelvane", "/home/ana", 58, "~/.local/share/kelvane"},
        {"/home/ana", "/home/ana", 58, "~"},
        {"/home/anabel/kelvane", "/home/ana", 58, "/home/anabel/kelvane"}, // not under home
        {"/srv/games/kelvane", "", 58, "/srv/games/kelvane"},
        {"/home/ana/a-very-long-folder-name/and-another-one/kelvane", "/home/ana", 20,
         "~/a-very...e/kelvane"},
        {"/home/ana/.local/share/kelvane", "/home/ana/", 58, "~/.local/share/kelvane"},
        {"/srv/kelvane", "/", 58, "/srv/kelvane"},
        // Counted in characters: cut by bytes, the head would end inside the first "é".
        {"/home/ana/T\xc3\xa9l\xc3\xa9"
         "chargements/kelvane",
         "/home/ana", 12, "~/T\xc3\xa9...lvane"},
    };
    for (const ShownCase& c : cases) {
        const std::string shown = folderForDisplay(c.folder, c.home, c.room);
        EXPECT_EQ(shown, c.shown) << c.folder;
        EXPECT_LE(sf::String::fromUtf8(shown.begin(), shown.end()).getSize(), c.room) << c.folder;
    }
}

TEST(GameData, BesideTheGameInASourceTreeNothingMoves) {
    // The tests run from the repository root, which holds "assets" and "level editor".
    std::string problem;
    ASSERT_TRUE(locateGameData(true, problem, std::cerr)) << problem;
    EXPECT_EQ(assetsFolder, "assets");
    EXPECT_FALSE(kelvaneFolder.empty());
}

TEST(GameData, AProgramInABuildFolderUsesTheTreeAboveIt) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const std::filesystem::path clone = places.root / "clone";
    layOutGameData(clone, blueprintFromRows({"S G"}));
    // Started from its build folder, or from anywhere else: the working folder holds nothing.
    programFile = (clone / "build" / "kelvane").string();
    std::string problem;
    ASSERT_TRUE(locateGameData(true, problem, std::cerr)) << problem;
    EXPECT_EQ(assetsFolder, (clone / "assets").string());
    EXPECT_EQ(levelPath, (clone / "level editor" / "blueprint.png").string());
    EXPECT_EQ(levelFolder, (clone / "level editor").string());
    // The tree's own level is played: no Kelvane folder is made for it.
    EXPECT_EQ(everythingUnder(places.home), std::set<std::string>{});
}

TEST(GameData, WithNoDataAnywhereThePlacesLookedInAreNamed) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const std::filesystem::path prefix = places.root / "opt";
    programFile = (prefix / "bin" / "kelvane").string();
    std::string problem;
    ASSERT_FALSE(locateGameData(true, problem, std::cerr));
    for (const std::string& named :
         std::vector<std::string>{"(" + places.work.string() + ")", "(" + prefix.string() + ")",
                                  (prefix / "share" / "kelvane").string(),
                                  "\"assets\" and \"level editor\"", "make play"}) {
        EXPECT_NE(problem.find(named), std::string::npos) << named << " not in: " << problem;
    }
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    EXPECT_EQ(everythingUnder(places.root), (std::set<std::string>{"home", "work"}));
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first start of an installed game on a full disk, then with room again: the copies that
// failed are said and the shipped level played, then every copy is made whole; an empty copy
// that an earlier game left is one that failed, and a file the player changed is theirs.
TEST(GameData, CopiesThatFailOnAFullDiskAreSaidAndMadeWholeAtTheNextStart) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const std::filesystem::path prefix = places.root / "prefix";
    const std::filesystem::path shipped = prefix / "share" / "kelvane" / "level editor";
    layOutGameData(shipped.parent_path(), blueprintFromRows({"", "", "S  G", "####"}));
    writeText(shipped / "notes.txt", std::string(2000, 'n'));
    writeText(shipped / "empty.txt", "");
    programFile = (prefix / "bin" / "kelvane").string();
    const std::filesystem::path own = places.dataHome / "kelvane" / "level editor";
    std::string problem;
    std::ostringstream said;
    {
        const FileSizeLimit fullDisk(16);
        ASSERT_TRUE(locateGameData(true, problem, said)) << problem;
    }
    EXPECT_EQ(levelPath, (shipped / "blueprint.png").string());
    for (const char* name : {"blueprint.png", "notes.txt"}) {
        EXPECT_NE(said.str().find("\"" + (own / name).string() +
                                  "\": not copied (larger than the system lets a file grow); "
                                  "the shipped one is used this time, and the copy is made "
                                  "again at the next start\n"),
                  std::string::npos)
            << said.str();
    }
    EXPECT_EQ(everythingUnder(own), std::set<std::string>{"empty.txt"});

    // The game of before left empty files; the player has changed the notes since.
    writeText(own / "blueprint.png", "");
    writeText(own / "notes.txt", "mine");
    said.str("");
    ASSERT_TRUE(locateGameData(true, problem, said)) << problem;
    EXPECT_EQ(said.str(), "");
    EXPECT_EQ(levelPath, (own / "blueprint.png").string());
    EXPECT_EQ(contentsOf(own / "blueprint.png"), contentsOf(shipped / "blueprint.png"));
    EXPECT_EQ(contentsOf(own / "notes.txt"), "mine");
    EXPECT_EQ(everythingUnder(own),
              (std::set<std::string>{"blueprint.png", "empty.txt", "notes.txt"}));
}

// The level set is copied file by file beside the blueprint: what the player lacks is put
// back, what they changed or added stays theirs, and a folder inside the set is not the set's.
TEST(GameData, TheLevelSetIsCopiedFileByFileAndThePlayersOwnFilesAreKept) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const std::filesystem::path prefix = places.root / "prefix";
    const std::filesystem::path shipped = prefix / "share" / "kelvane" / "level editor";
    layOutGameData(shipped.parent_path(), blueprintFromRows({"", "", "S  G", "####"}));
    const std::filesystem::path set = shipped / levelSetFolder;
    std::filesystem::create_directories(set / "drafts");
    writeText(set / "01-a.png", "first");
    writeText(set / "01-a.txt", "first run");
    writeText(set / "02-b.png", "second");
    writeText(set / "drafts" / "03-c.png", "not the set's");
    programFile = (prefix / "bin" / "kelvane").string();
    const std::filesystem::path own = places.dataHome / "kelvane" / "level editor";
    std::string problem;
    std::ostringstream said;

    // Checking makes nothing; playing makes the copy.
    ASSERT_TRUE(locateGameData(false, problem, said)) << problem;
    EXPECT_FALSE(std::filesystem::exists(own));
    ASSERT_TRUE(locateGameData(true, problem, said)) << problem;
    EXPECT_EQ(said.str(), "");
    EXPECT_EQ(everythingUnder(own / levelSetFolder),
              (std::set<std::string>{"01-a.png", "01-a.txt", "02-b.png"}));
    EXPECT_EQ(contentsOf(own / levelSetFolder / "01-a.txt"), "first run");

    // The player changed one level, removed another and added their own.
    writeText(own / levelSetFolder / "01-a.png", "mine");
    std::filesystem::remove(own / levelSetFolder / "02-b.png");
    writeText(own / levelSetFolder / "04-mine.png", "my level");
    ASSERT_TRUE(locateGameData(true, problem, said)) << problem;
    EXPECT_EQ(said.str(), "");
    EXPECT_EQ(contentsOf(own / levelSetFolder / "01-a.png"), "mine");
    EXPECT_EQ(contentsOf(own / levelSetFolder / "02-b.png"), "second");
    EXPECT_EQ(contentsOf(own / levelSetFolder / "04-mine.png"), "my level");

    // A file of the player's where the set's folder goes is left as it is.
    std::filesystem::remove_all(own / levelSetFolder);
    writeText(own / levelSetFolder, "a file of mine");
    ASSERT_TRUE(locateGameData(true, problem, said)) << problem;
    EXPECT_EQ(said.str(), "");
    EXPECT_EQ(contentsOf(own / levelSetFolder), "a file of mine");
}

// Makes `folder` read-only for this process alone, as a read-only disk is, root or not: a
// mount namespace of its own (in a user namespace), the folder bound onto itself read-only.
// Only for a child process: a process with threads cannot enter a user namespace. "" when
// done, else why not.
std::string makeReadOnly(const std::filesystem::path& folder) {
    const std::string uid = std::to_string(getuid());
    const std::string gid = std::to_string(getgid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return "no user namespace";
    }
    writeText("/proc/self/setgroups", "deny");
    writeText("/proc/self/uid_map", "0 " + uid + " 1");
    writeText("/proc/self/gid_map", "0 " + gid + " 1");
    // The flags the mount already has stay: a namespace may not drop them.
    struct statvfs status;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        statvfs(folder.c_str(), &status) != 0) {
        return "no bind mount";
    }
    unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    for (const auto& [has, keeps] : {std::pair<unsigned long, unsigned long>{ST_NOSUID, MS_NOSUID},
                                     {ST_NODEV, MS_NODEV},
                                     {ST_NOEXEC, MS_NOEXEC},
                                     {ST_NOATIME, MS_NOATIME},
                                     {ST_NODIRATIME, MS_NODIRATIME},
                                     {ST_RELATIME, MS_RELATIME}}) {
        flags |= (status.f_flag & has) != 0 ? keeps : 0;
    }
    if (mount(nullptr, folder.c_str(), nullptr, flags, nullptr) != 0) {
        return "no read-only remount";
    }
    return "";
}

// An installed game whose player's folder cannot be made says so once, in one line, and
// plays the shipped level: XDG_DATA_HOME set to a file, and a home on a read-only disk.
TEST(GameData, APlayersFolderThatCannotBeMadeIsSaidInOneLine) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const std::filesystem::path prefix = places.root / "prefix";
    const std::filesystem::path shipped = prefix / "share" / "kelvane" / "level editor";
    layOutGameData(shipped.parent_path(), blueprintFromRows({"", "", "S  G", "####"}));
    // Enough files that a line for each would show.
    for (const char* name : {"template.png", "notes.txt", "levels/01-a.png", "levels/02-b.png"}) {
        std::filesystem::create_directories((shipped / name).parent_path());
        writeText(shipped / name, name);
    }
    programFile = (prefix / "bin" / "kelvane").string();
    const std::string played = (shipped / "blueprint.png").string();
    const auto lineFor = [](const std::filesystem::path& dataHome, const std::string& why) {
        return "kelvane: \"" + (dataHome / "kelvane" / "level editor").string() +
               "\": the player's folder cannot be made (" + why +
               "); the shipped levels are played\n";
    };

    writeText(places.root / "a file", "mine");
    setenv("XDG_DATA_HOME", (places.root / "a file").c_str(), 1);
    std::string problem;
    std::ostringstream said;
    ASSERT_TRUE(locateGameData(true, problem, said)) << problem;
    EXPECT_EQ(said.str(), lineFor(places.root / "a file", "a file stands in its way"));
    EXPECT_EQ(levelPath, played);
    EXPECT_EQ(contentsOf(places.root / "a file"), "mine");

    // Root writes through a folder's permissions, never onto a read-only disk: the start is
    // made in a child that sees the home so.
    const std::filesystem::path home = places.root / "read-only home";
    std::filesystem::create_directory(home);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        std::string report = makeReadOnly(home);
        if (report.empty()) {
            said.str("");
            const bool found = locateGameData(true, problem, said);
            report = "said " + said.str() + (found ? "played " + levelPath : "no data");
        }
        const ssize_t written = write(pipeEnds[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (report.rfind("said ", 0) != 0) {
        GTEST_SKIP() << "no read-only folder can be made here: " << report;
    }
    EXPECT_EQ(report,
              "said " + lineFor(home / "data", "the disk is read-only") + "played " + played);
    EXPECT_EQ(everythingUnder(home), std::set<std::string>{});
}

} // namespace
