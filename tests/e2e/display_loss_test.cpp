// The display taken from under a recording game (its window destroyed, its connection closed
// as xkill does, its X server stopped): exit status 1 and one line saying so, no signal and
// no core, and the run it was recording whole, its end line written and reading back.
#include "game_process.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Loss { WindowDestroyed, ClientKilled, ServerStopped };

struct LossCase {
    const char* name;
    Loss loss;
    // What the one line on standard error says went away.
    const char* said;
};

void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.name;
}

// An X server of the test's own, on a display number it finds free (-displayfd), so that
// stopping it touches no other program. The Game's end stops it if the test does not.
struct PrivateServer {
    driver::Game process;
    std::string display;
};

::testing::AssertionResult startServer(PrivateServer& server) {
    std::string why;
    if (!driver::makeScratch(server.process, "xvfb", why) ||
        !driver::launch(
            server.process,
            {"Xvfb",
             {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
             {},
             ""},
            why)) {
        return ::testing::AssertionFailure() << "cannot start Xvfb: " << why;
    }
    // It writes its display number once it accepts connections.
    const auto until = std::chrono::steady_clock::now() + Millis(10000);
    while (std::chrono::steady_clock::now() < until && driver::running(server.process)) {
        const std::string& number = driver::readOutput(server.process);
        if (!number.empty() && number.back() == '\n') {
            server.display = ":" + number.substr(0, number.size() - 1);
            return ::testing::AssertionSuccess();
        }
        std::this_thread::sleep_for(Millis(10));
    }
    return ::testing::AssertionFailure()
           << "Xvfb gave no display number: " << driver::readErrors(server.process);
}

std::string contentsOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class DisplayLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(DisplayLoss, EndsWithStatusOneAndTheRecordingWhole) {
    const LossCase& c = GetParam();
    PrivateServer server;
    std::vector<std::string> environment;
    if (c.loss == Loss::ServerStopped) {
        ASSERT_TRUE(startServer(server));
        environment.push_back("DISPLAY=" + server.display);
    }
    // A goal out of reach, so the level has nothing to say on standard error.
    std::vector<std::string> rows = roomLevel();
    rows[feetRow][35] = 'G';
    GameProcess game;
    ASSERT_TRUE(game.start(rows, nullptr, {"--record", "run.txt"}, environment));
    ASSERT_TRUE(game.findWindow());
    ASSERT_TRUE(game.waitForFirstFrame());
    ASSERT_TRUE(game.focus());
    // Into play and a few steps, so the run has lines of its own before its end.
    ASSERT_TRUE(game.tapKey("space"));
    ASSERT_TRUE(game.tapKey("d", Millis(400)));
    ASSERT_TRUE(game.running());

    switch (c.loss) {
    case Loss::WindowDestroyed:
        ASSERT_TRUE(game.destroyWindow());
        break;
    case Loss::ClientKilled:
        ASSERT_TRUE(game.killClient());
        break;
    case Loss::ServerStopped:
        game.closeDisplay();
        driver::stop(server.process);
        break;
    }
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode, Millis(10000)));
    EXPECT_EQ(exitCode, 1);

    const std::string errors = game.errors();
    std::vector<std::string> said;
    for (const std::string& line : linesOf(errors)) {
        if (line.rfind("kelvane: ", 0) == 0) {
            said.push_back(line);
        }
    }
    ASSERT_EQ(said.size(), 1u) << errors;
    EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    EXPECT_EQ(errors.find("terminate called"), std::string::npos) << errors;
    for (const fs::directory_entry& entry : fs::directory_iterator(game.folder())) {
        EXPECT_NE(entry.path().filename().string().rfind("core", 0), 0u) << entry.path();
    }

    const std::vector<std::string> run = linesOf(contentsOf(fs::path(game.folder()) / "run.txt"));
    ASSERT_FALSE(run.empty()) << "no run.txt";
    EXPECT_EQ(run.back().rfind("end ticks ", 0), 0u) << run.back();
    bool spaceKept = false;
    for (const std::string& line : run) {
        spaceKept = spaceKept || line.find("+Space") != std::string::npos;
    }
    EXPECT_TRUE(spaceKept) << "the start of play is missing from the run";

    // Read back and played with no display, it ends where its end line says.
    GameProcess verify;
    int verified = -1;
    ASSERT_TRUE(verify.startProgram(KELVANE_GAME_BINARY, {"DISPLAY"}, {"--verify", "run.txt"},
                                    game.folder()));
    ASSERT_TRUE(verify.waitForExit(verified, Millis(10000)));
    EXPECT_EQ(verified, 1) << verify.output() << verify.errors();
    EXPECT_NE(verify.output().find(", as recorded\n"), std::string::npos)
        << verify.output() << verify.errors();
}

INSTANTIATE_TEST_SUITE_P(
    UnderTheGame, DisplayLoss,
    ::testing::Values(LossCase{"WindowDestroyed", Loss::WindowDestroyed, "window was destroyed"},
                      LossCase{"ClientKilled", Loss::ClientKilled, "connection to the display"},
                      LossCase{"ServerStopped", Loss::ServerStopped, "connection to the display"}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

} // namespace
