// A level set's order: the folder's PNG blueprints by the bytes of their names, whatever the
// locale, and nothing else in the folder.
#include "support/scratch_folder.h"
#include "world/level_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(LevelSet, ALevelWithNoTitleIsCalledAfterItsFileName) {
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"06-long-way.png", "Long way"},
        {"01-steps.png", "Steps"},
        {"10 right.PNG", "Right"},
        {"steps.png", "Steps"},
        {"3d-tower.png", "D tower"}, // the number is all its digits
        {"07.png", "07"},            // nothing but a number keeps it
        {"-dash-first.png", "Dash first"},
        {"\xc3\xa9t\xc3\xa9.png", "\xc3\xa9t\xc3\xa9"}, // only a-z is capitalised
        {"no extension", "No extension"},
        {"02-v1.5-ramp.png", "V1.5 ramp"}, // only the last dot starts the extension
    };
    for (const auto& c : cases) {
        EXPECT_EQ(titleFromFileName(c.file), c.title) << c.file;
    }
    EXPECT_EQ(levelTitle("set/06-long-way.png", PictureNames{}), "Long way");
    EXPECT_EQ(levelTitle("set/06-long-way.png", PictureNames{"The long way", "Ana", ""}),
              "The long way");
    EXPECT_EQ(levelTitle("set/06-long-way.png", PictureNames{"", "Ana", "Hint"}), "Long way");
}

TEST(LevelSet, ListsTheBlueprintsInTheByteOrderOfTheirNames) {
    ScratchFolder scratch("kelvane-set");
    ASSERT_FALSE(scratch.path.empty());
    // Digits before capitals before small letters, "10" before "2", a UTF-8 name after them
    // all; any case of .png counts.
    for (const char* name :
         {"b.png", "2.png", "10.png", "B.png", "\xc3\xa9t\xc3\xa9.png", "a.PNG", "01 first.png"}) {
        std::ofstream(scratch.path / name) << "x";
    }
    // Not levels: a hidden file, the editor's recovery copy, a run, a folder named like a
    // level, a name that is only the extension.
    for (const char* name : {".hidden.png", ".b.png.unsaved", "b.txt", ".png"}) {
        std::ofstream(scratch.path / name) << "x";
    }
    fs::create_directory(scratch.path / "folder.png");
    // A link to a blueprint is one.
    fs::create_symlink(scratch.path / "b.png", scratch.path / "linked.png");

    std::vector<std::string> paths;
    std::string problem;
    ASSERT_TRUE(listLevelSet(scratch.path.string(), paths, problem)) << problem;
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        EXPECT_EQ(fs::path(path).parent_path(), scratch.path);
        names.push_back(fs::path(path).filename().string());
    }
    const std::vector<std::string> expected = {
        "01 first.png", "10.png", "2.png",      "B.png",
        "a.PNG",        "b.png",  "linked.png", "\xc3\xa9t\xc3\xa9.png"};
    EXPECT_EQ(names, expected);
}

TEST(LevelSet, AFolderThatIsNotThereIsSaid) {
    ScratchFolder scratch("kelvane-set");
    ASSERT_FALSE(scratch.path.empty());
    std::vector<std::string> paths{"left over"};
    std::string problem;
    EXPECT_FALSE(listLevelSet((scratch.path / "none").string(), paths, problem));
    EXPECT_EQ(problem, "no such folder");
    EXPECT_TRUE(paths.empty());

    // An empty folder is a list of none; the caller says what that means.
    EXPECT_TRUE(listLevelSet(scratch.path.string(), paths, problem));
    EXPECT_TRUE(paths.empty());
}

} // namespace
