// The window system's close request ends the game with exit code 0 whatever it shows.
// (On the title screen: the start-up scenario.)
#include "scenario.h"

#include <gtest/gtest.h>

namespace {

// The screen showing when the close request is sent.
enum class Screen { Play, Pause, Win };

const char* name(Screen screen) {
    switch (screen) {
    case Screen::Play:
        return "Play";
    case Screen::Pause:
        return "Pause";
    // Win is also the fallback for any other value.
    default:
        return "Win";
    }
}

// Lets gtest print the parameter by its name in failure messages.
void PrintTo(Screen screen, std::ostream* out) {
    *out << name(screen);
}

class Shutdown : public GameScenario, public ::testing::WithParamInterface<Screen> {};

TEST_P(Shutdown, CloseRequestEndsTheGameWithCodeZero) {
    std::vector<std::string> rows = roomLevel();
    // Placed two columns right of the start; the Win case holds d until the win screen shows.
    rows[feetRow][startColumn + 2] = 'G';
    ASSERT_NO_FATAL_FAILURE(launch(rows));
    ASSERT_NO_FATAL_FAILURE(startPlay());
    if (GetParam() == Screen::Pause) {
        ASSERT_NO_FATAL_FAILURE(pauseWithEscape());
    } else if (GetParam() == Screen::Win) {
        ASSERT_TRUE(game.pressUntil("d", "the win screen", winScreen(art)));
    }

    // Sent whichever screen shows; the game must end with code 0 on each of them.
    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(OnEveryScreen, Shutdown,
                         ::testing::Values(Screen::Play, Screen::Pause, Screen::Win),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // Names each instance by its screen, such as
                             // OnEveryScreen/Shutdown.CloseRequestEndsTheGameWithCodeZero/Pause.
                             return std::string(name(info.param));
                         });

} // namespace
