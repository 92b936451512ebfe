// Where the game finds its data: beside it in a source tree, and the Kelvane folder as the
// win screen shows it, with "~" for the home folder and shortened in the middle to fit.
#include "app/platform/data_folders.h"
#include "common/state.h"

#include <SFML/System/String.hpp>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(locateGameData(problem)) << problem;
    EXPECT_EQ(assetsFolder, "assets");
    EXPECT_FALSE(kelvaneFolder.empty());
}

} // namespace
