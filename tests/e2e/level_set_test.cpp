// A folder of levels played with real keys: the first level won, Space on its win screen
// goes on to the second; the second's win screen says the set is complete, Space there does
// nothing, and its return line leads to the title screen.
#include "scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The set's panel under the win panel: its second line says what Space does, black "Space:
// next level" or, after the last level, green "Set complete".
const Rect setPanelSecondLine{253, 520, 694, 28};

// The play field with the goal square at `goalColumn` of the room's feet row.
ScreenTest roomWithGoalAt(const Art& art, int goalColumn) {
    return [&art, goalColumn](const sf::Image& shot, std::string& seen) {
        if (!playField(art)(shot, seen)) {
            return false;
        }
        return fillOverBackground(shot, art, sf::Color(0, 255, 0, 170),
                                  {{goalColumn * 30 + 15, feetRow * 30 + 15}}, seen);
    };
}

// The win screen, with the set panel's second line in green or not.
ScreenTest winScreenOfSet(const Art& art, bool complete) {
    return [&art, complete](const sf::Image& shot, std::string& seen) {
        if (!winScreen(art)(shot, seen)) {
            return false;
        }
        const int green = countColour(shot, setPanelSecondLine, textGreen);
        const int black = countColour(shot, setPanelSecondLine, sf::Color::Black);
        seen = std::to_string(green) + " green and " + std::to_string(black) +
               " black pixels on the set panel's second line";
        return complete ? green >= 20 : green == 0 && black >= 20;
    };
}

class LevelSet : public GameScenario {};

TEST_F(LevelSet, TwoLevelsPlayThroughToSetComplete) {
    // The goal three tiles right of the start in the first room, three left in the second.
    const int firstGoal = startColumn + 3;
    const int secondGoal = startColumn - 3;
    std::vector<std::string> first = roomLevel();
    first[feetRow][firstGoal] = 'G';
    std::vector<std::string> second = roomLevel();
    second[feetRow][secondGoal] = 'G';
    ASSERT_NO_FATAL_FAILURE(
        launch({},
               [&](const std::string& folder, std::string& why) {
                   const fs::path set = fs::path(folder) / "my set";
                   fs::create_directory(set);
                   // Written second-first: the names, not the order of writing, give the order.
                   if (!writeLevelPicture((set / "02-left.png").string(), second) ||
                       !writeLevelPicture((set / "01-right.png").string(), first)) {
                       why = "cannot write the set's levels";
                       return false;
                   }
                   return true;
               },
               {"my set"}));

    ASSERT_NO_FATAL_FAILURE(startPlay());
    ASSERT_TRUE(game.waitForScreen("the first level", roomWithGoalAt(art, firstGoal)));
    ASSERT_TRUE(game.pressUntil("d", "the first level's win screen, Space: next level",
                                winScreenOfSet(art, false)));

    ASSERT_TRUE(game.pressUntil("space", "the second level", roomWithGoalAt(art, secondGoal)));
    ASSERT_TRUE(game.pressUntil("a", "the second level's win screen, Set complete",
                                winScreenOfSet(art, true)));

    // After the last level Space has nowhere to go.
    ASSERT_TRUE(game.tapKey("space"));
    EXPECT_TRUE(
        game.keepsShowing("the win screen, Set complete", winScreenOfSet(art, true), Millis(500)));

    ASSERT_TRUE(game.movePointer(600, 442));
    ASSERT_TRUE(game.buttonDown(1));
    const auto toTitle = game.waitForScreen("the title screen", titleScreen(art));
    ASSERT_TRUE(game.buttonUp(1));
    EXPECT_TRUE(toTitle);
    EXPECT_EQ(game.errors().find("kelvane:"), std::string::npos)
        << "neither level has anything wrong to say: " << game.errors();
}

} // namespace
