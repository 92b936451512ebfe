// The scenarios' fixture and their room level.
#include "scenario.h"

#include <thread>

// Each step waits on the one before it, and a failed ASSERT returns only from launch; the art is
// read from the game's own scratch folder.
void GameScenario::launch(const std::vector<std::string>& levelRows, const Arrangement& arrange,
                          const std::vector<std::string>& arguments) {
    ASSERT_TRUE(game.start(levelRows, arrange, arguments));
    ASSERT_TRUE(game.findWindow());
    ASSERT_TRUE(game.waitForFirstFrame());
    ASSERT_TRUE(game.focus());
    std::string error;
    ASSERT_TRUE(art.load(game.folder(), error)) << error;
}

void GameScenario::startPlay() {
    ASSERT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));
    ASSERT_TRUE(game.pressUntil("space", "the play field", playField(art)));
}

void GameScenario::waitOutFirstEscapeGuard() {
    // 600 ms from the first frame, 100 past the 500 ms guard; when that much has passed already,
    // there is no sleep.
    const Millis wait = Millis(600) - game.sinceFirstFrame();
    if (wait > Millis(0)) {
        std::this_thread::sleep_for(wait);
    }
}

void GameScenario::pauseWithEscape() {
    waitOutFirstEscapeGuard();
    ASSERT_TRUE(game.pressUntil("Escape", "the pause screen", pauseScreen(art)));
}

void GameScenario::TearDown() {
    // Only a window still open is captured, and the kept file is named in the failure message.
    if (HasFailure() && !game.screenshotKept() && game.window() != 0 && game.running()) {
        ADD_FAILURE() << "the window after the failure: "
                      << game.keepScreenshot(game.capture(), "after-the-failure");
    }
}

std::vector<std::string> roomLevel(int width) {
    // 22 rows: row 21 is floor, and walls fill rows 19 and 20 at both ends; width must exceed 7
    // for the start column. With width 40 the walls sit in columns 0 and 39.
    std::vector<std::string> rows(22, std::string(static_cast<std::size_t>(width), '.'));
    rows[21] = std::string(static_cast<std::size_t>(width), '#');
    for (int row : {feetRow - 1, feetRow}) {
        rows[row][0] = '#';
        rows[row][width - 1] = '#';
    }
    rows[feetRow][startColumn] = 'S';
    return rows;
}
