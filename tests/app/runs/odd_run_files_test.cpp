// Run files as outside input: pipes, folders, devices, link loops, huge and empty files,
// odd line ends and the largest numbers each get a clear word and exit code, and none hangs.
#include "app/command_line.h"
#include "app/runs/run_file.h"
#include "support/harness.h"
#include "support/scratch_places.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    bool finished; // false: it still ran after the guard's time and was ended
    int code;
    std::string said; // standard output, then standard error
};

// The command in a child process, ended after 10 s: a file that makes the reader wait
// fails the case instead of holding up the whole suite.
Outcome runGuarded(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {false, -1, "no pipe"};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const CommandOutcome outcome = runKelvane(arguments);
        const std::string said = std::to_string(outcome.code) + "\n" + outcome.out + outcome.err;
        std::size_t written = 0;
        while (written < said.size()) {
            const ssize_t n = write(pipeEnds[1], said.data() + written, said.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string said;
    bool finished = child > 0;
    while (finished) {
        pollfd ready{pipeEnds[0], POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0) {
            finished = false;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        said.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    if (child > 0) {
        if (!finished) {
            kill(child, SIGKILL);
        }
        waitpid(child, nullptr, 0);
    }
    const std::size_t newline = said.find('\n');
    if (!finished || newline == std::string::npos) {
        return {false, -1, said};
    }
    return {true, std::stoi(said.substr(0, newline)), said.substr(newline + 1)};
}

struct OddFile {
    const char* name;
    std::function<bool(const std::string& path)> make; // false: this system cannot make it
    int code;                                          // for --verify; --replay refuses alike
    std::string said;                                  // found in what it said
};

// A run file of this text.
std::function<bool(const std::string&)> text(const std::string& content) {
    return [content](const std::string& path) {
        writeText(path, content);
        return true;
    };
}

const std::string cap = std::to_string(maxRunFileBytes / (1024 * 1024)) + " MB";

const OddFile oddFiles[] = {
    {"Pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }, 2,
     "\"odd.txt\": not a regular file (it is a pipe)"},
    {"Folder", [](const std::string& path) { return fs::create_directory(path); }, 2,
     "\"odd.txt\": not a regular file (it is a folder)"},
    {"Device",
     [](const std::string& path) {
         return fs::exists("/dev/zero") && symlink("/dev/zero", path.c_str()) == 0;
     },
     2, "\"odd.txt\": not a regular file (it is a device)"},
    {"LinkLoop",
     [](const std::string& path) {
         return symlink("loop.txt", path.c_str()) == 0 && symlink(path.c_str(), "loop.txt") == 0;
     },
     2, "\"odd.txt\": not readable (too many symbolic links on its way)"},
    // The cap's last byte is still read: a run padded with a comment to exactly the cap.
    {"AtTheCap",
     [](const std::string& path) {
         writeText(path, "0 Space +D\n# ");
         return truncate(path.c_str(), maxRunFileBytes) == 0;
     },
     0, "reached the goal at tick "},
    {"OneBytePastTheCap",
     [](const std::string& path) {
         writeText(path, "0 Space +D\n");
         return truncate(path.c_str(), maxRunFileBytes + 1) == 0;
     },
     2,
     "\"odd.txt\": too large (a file of " + std::to_string(maxRunFileBytes + 1) +
         " bytes; at most " + cap + ")"},
    // The largest numbers each field holds are played, and seconds of 24 hours said.
    {"LargestNumbers",
     text("0 Space +D clock=2147483647 pointer=2147483647,-2147483648 click=-2147483648,0\n"
          "2541175 clock=-2147483648\nend ticks 2541176 goal 2541175 damages 2147483647\n"),
     0,
     "; the recording reached the goal at tick 2541175 (86400.0 seconds of game time) with "
     "2147483647 damages\n"},
    {"LastTickWithoutAnEnd", text("0 Space +D\n2541176 clock=-2147483648\n"), 0,
     "reached the goal at tick "},
    {"TickOnePast", text("0 Space +D\n2541177 -D\n"), 2,
     "\"odd.txt\": line 2: tick 2541177 is past the last a run may have, 2541176 (24 hours)"},
    {"EndOnePast", text("0 Space +D\nend ticks 2541177 goal none damages 0\n"), 2,
     "\"odd.txt\": line 2: the end's ticks are a whole number from 1 to 2541176"},
    {"Empty", text(""), 2, "\"odd.txt\": not a run file: it has no level, tick or end line"},
    {"CommentsOnly", text("# a run\n\n   # of nothing\n"), 2,
     "\"odd.txt\": not a run file: it has no level, tick or end line"},
    // Which line is wrong is counted with every kind of line end.
    {"CrLineEnds", text("# a run\r0 Space +D\r\r3 +Jump\r"), 2, "\"odd.txt\": line 4: "},
    {"CrLfLineEnds", text("# a run\r\n0 Space +D\r\n\r\n3 +Jump\r\n"), 2, "\"odd.txt\": line 4: "},
    {"MixedLineEnds", text("level \"blueprint.png\"\r0 Space\r\n1 +D\n"), 0,
     "reached the goal at tick "},
    // Nothing reached the game, but how it ended is a run: it plays to that end.
    {"OnlyAnEnd", text("end ticks 40 goal none damages 0\n"), 1,
     "did not reach the goal: the run ended at tick 40 (1.4 seconds of game time) with 0 "
     "damages, as recorded\n"},
    // A terminal's commands and a word as long as a screen are quoted harmlessly.
    {"ControlBytesAndALongWord",
     text("0 Space\n1 +\x1b]0;owned\x07\x9b" + std::string(5000, 'W') + "\n"), 2,
     "\"odd.txt\": line 2: unknown key \"\\x1b]0;owned\\x07\\x9bWWW"},
};

TEST(OddRunFiles, EachIsSaidClearlyAndNoneHangs) {
    resetWithoutWindow();
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    layOutGameData(places.work, blueprintFromRows({"", "", "S  G", "####"}));
    for (const OddFile& odd : oddFiles) {
        SCOPED_TRACE(odd.name);
        std::error_code ignored;
        fs::remove("odd.txt", ignored);
        fs::remove("loop.txt", ignored);
        if (!odd.make("odd.txt")) {
            ADD_FAILURE() << "could not make the file";
            continue;
        }
        for (const char* job : {"--verify", "--replay"}) {
            if (odd.code != 2 && std::string(job) == "--replay") {
                continue; // a good run would open the window
            }
            const Outcome outcome = runGuarded({job, "odd.txt", "level editor/blueprint.png"});
            ASSERT_TRUE(outcome.finished) << job << " still ran after 10 s: " << outcome.said;
            EXPECT_EQ(outcome.code, odd.code) << job;
            EXPECT_NE(outcome.said.find(odd.said), std::string::npos)
                << job << ": " << outcome.said;
            // Whatever the file holds, what is said is short lines of text.
            std::size_t lineLength = 0;
            for (const char c : outcome.said) {
                lineLength = c == '\n' ? 0 : lineLength + 1;
                EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << job;
                EXPECT_LT(lineLength, 200u) << job << ": " << outcome.said;
                if (lineLength >= 200 || (c != '\n' && static_cast<unsigned char>(c) < 0x20)) {
                    break;
                }
            }
        }
    }
}

} // namespace
