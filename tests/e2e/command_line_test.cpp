// The real binary's jobs that need no window, run with DISPLAY unset as on a server or in a
// level maker's script: --check's report and exit codes, --preview's picture, --help,
// --version and a wrong option. Each must end by itself, quickly, without a display.
#include "game_process.h"
#include "world/legend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder under the temporary directory for what a run reads and writes, removed with it.
struct Scratch {
    fs::path path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "kelvane-offline-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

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

// Runs the game in the source tree with the arguments and no DISPLAY; its output goes to
// files in the scratch folder.
Finished runOffline(const Scratch& scratch, const std::vector<std::string>& arguments) {
    Finished finished;
    const std::string outFile = (scratch.path / "out.txt").string();
    const std::string errFile = (scratch.path / "err.txt").string();
    std::vector<char*> argv{const_cast<char*>(KELVANE_GAME_BINARY)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
            chdir(KELVANE_SOURCE_DIR) != 0) {
            _exit(126);
        }
        unsetenv("DISPLAY");
        execv(KELVANE_GAME_BINARY, argv.data());
        _exit(127);
    }
    if (child < 0) {
        return finished;
    }
    const auto deadline = std::chrono::steady_clock::now() + Millis(10000 * timeScale);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return finished;
        }
        std::this_thread::sleep_for(Millis(20));
    }
    finished.ended = WIFEXITED(status);
    finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.out = contentsOf(outFile);
    finished.err = contentsOf(errFile);
    return finished;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

TEST(OfflineJobs, CheckTellsWhetherTheLevelPlaysByItsExitCode) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const Finished shipped = runOffline(scratch, {"--check"});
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
    const Finished unwinnable = runOffline(scratch, {"--check", level.string()});
    ASSERT_TRUE(unwinnable.ended);
    EXPECT_EQ(unwinnable.exitCode, 1);
    EXPECT_NE(unwinnable.out.find("\n  no goal (green"), std::string::npos) << unwinnable.out;
    EXPECT_NE(unwinnable.out.find("\nThe level cannot be played.\n"), std::string::npos);

    const Finished missing = runOffline(scratch, {"--check", "no such level.png"});
    ASSERT_TRUE(missing.ended);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("cannot be read: no such file"), std::string::npos) << missing.out;
}

TEST(OfflineJobs, PreviewDrawsTheWholeShippedLevel) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path target = scratch.path / "shipped.png";
    const Finished drawn = runOffline(scratch, {"--preview", target.string()});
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
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const Finished help = runOffline(scratch, {"--help"});
    ASSERT_TRUE(help.ended);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(startsWith(help.out, "Usage: kelvane [--fullscreen | --scale N] [LEVEL.png]\n"))
        << help.out;

    const Finished version = runOffline(scratch, {"--version"});
    ASSERT_TRUE(version.ended);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(startsWith(version.out, "kelvane ")) << version.out;

    const Finished wrong = runOffline(scratch, {"--bogus"});
    ASSERT_TRUE(wrong.ended);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_TRUE(startsWith(wrong.err, "kelvane: unrecognized option '--bogus'\nUsage:"))
        << wrong.err;
}

} // namespace
