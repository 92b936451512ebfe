// The editor's file on disk, driven through the input door and the session's service between
// ticks, in the real window: another program's change asked about and loaded or declined, a
// removal, unsaved work kept as the editor closes and offered on the next opening, and Ctrl+S
// writing every pixel as edited, the maker's own ones too.
#include "app/edit/edit_session.h"
#include "app/input/door.h"
#include "app/loop/main_loop.h"
#include "common/state.h"
#include "resources/image_file.h"
#include "support/file_size_limit.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "ui/edit/editor.h"
#include "world/blueprint_edit.h"
#include "world/blueprint_save.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Standard error, kept while the test runs.
struct ErrorCapture {
    std::ostringstream text;
    std::streambuf* saved = std::cerr.rdbuf(text.rdbuf());
    ~ErrorCapture() { std::cerr.rdbuf(saved); }
};

// A floor, a start and a goal, `columns` wide.
sf::Image levelOf(int columns) {
    std::string feet(columns, '.');
    feet[1] = 'S';
    feet[columns - 1] = 'G';
    std::vector<std::string> rows(levelRows - 2, "");
    rows.push_back(feet);
    rows.push_back(std::string(columns, '#'));
    return blueprintFromRows(rows);
}

// The same level with three rows of the maker's own below it and colours from no tile: a
// half-transparent red in the level's rows and a gradient beneath.
sf::Image levelWithForeignPixels() {
    const sf::Image level = levelOf(12);
    sf::Image picture;
    picture.create(12, levelRows + 3, sf::Color::White);
    picture.copy(level, 0, 0);
    picture.setPixel(5, 4, sf::Color(200, 30, 30, 128));
    for (unsigned x = 0; x < 12; ++x) {
        for (unsigned y = levelRows; y < levelRows + 3; ++y) {
            picture.setPixel(x, y, sf::Color(x * 20, y, 77, 255 - x));
        }
    }
    return picture;
}

std::string bytesOf(const sf::Image& image) {
    const std::size_t size = std::size_t{image.getSize().x} * image.getSize().y * 4;
    return std::string(reinterpret_cast<const char*>(image.getPixelsPtr()), size);
}

// Two pictures' bytes alike, or where they first differ (a level's worth of bytes is too long
// to print).
::testing::AssertionResult samePixels(const std::string& seen, const std::string& wanted) {
    if (seen == wanted) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < seen.size() && at < wanted.size() && seen[at] == wanted[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << seen.size() << " bytes, " << wanted.size()
                                         << " wanted; the first difference at byte " << at;
}

// The file read back as the game reads it, pixels only ("" when it cannot be read).
std::string fileBytes(const fs::path& path) {
    sf::Image image;
    std::string problem;
    return readPngFile(path.string(), image, problem) ? bytesOf(image) : "";
}

std::string rawContents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Another program's save: SFML's own PNG writer, into a new file renamed over the old one,
// its time a little ahead so no two saves share a stamp.
void writeAsAnotherProgram(const fs::path& path, const sf::Image& picture) {
    static int tick = 0;
    const fs::path written = path.parent_path() / "other-program.png";
    ASSERT_TRUE(picture.saveToFile(written.string()));
    fs::last_write_time(written, fs::file_time_type::clock::now() + std::chrono::seconds(++tick));
    fs::rename(written, path);
}

void press(sf::Keyboard::Key key, bool control = false) {
    Input input;
    input.kind = Input::KeyPress;
    input.key = key;
    input.control = control;
    enterInput(input);
    Input release;
    release.kind = Input::KeyRelease;
    release.key = key;
    enterInput(release);
}

// A click of a button on the tile at (column, row), the view at the level's start.
void clickTile(int column, int row, sf::Mouse::Button button = sf::Mouse::Left) {
    Input input;
    input.kind = Input::ButtonPress;
    input.button = button;
    input.x = column * tileSize - editScrollX + tileSize / 2;
    input.y = row * tileSize + tileSize / 2;
    enterInput(input);
    input.kind = Input::ButtonRelease;
    enterInput(input);
}

// The time for a look at the file goes by, and the session serves the editor.
void passLook() {
    fakeNowMs += editFileLookMs;
    serveEditor();
}

// The session served, pass after pass as the loop serves it, until a save is written.
void serveUntilSaved() {
    serveEditor();
    while (editSaveUnderway()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        serveEditor();
    }
}

// Ctrl+S, and the passes of the loop until the save is written.
void saveWithCtrlS() {
    press(sf::Keyboard::S, true);
    serveUntilSaved();
}

class EditFiles : public ::testing::Test {
  protected:
    ScratchFolder folder{"edit-files"};
    fs::path file = folder.path / "level.png";
    fs::path templateFile = folder.path / "template.png";

    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        resetHarness();
        ASSERT_TRUE(levelOf(8).saveToFile(templateFile.string()));
    }
    void TearDown() override {
        finishEditSave(true);
        editorOpen = false;
        testPlaying = false;
        resetEditor();
    }

    // Opens the file as `kelvane --edit` does, up to the editor's first tick.
    void open() {
        std::ostringstream errors;
        ASSERT_TRUE(openEditFile(file.string(), templateFile.string(), errors)) << errors.str();
        beginEditing();
    }
    void openOn(const sf::Image& picture) {
        ASSERT_TRUE(picture.saveToFile(file.string()));
        open();
    }
    // Closes as the window's close does, and leaves the editor.
    bool close() {
        const bool kept = keepUnsavedWork();
        editorOpen = false;
        return kept;
    }
};

// What the maker answers another program's change with, on a picture edited or not, and
// how wide the changed file is: the view stays where it was, within the new width.
struct ChangeCase {
    const char* name;
    bool edited;
    sf::Keyboard::Key answer;
    bool loads;
    int changedColumns;
};

class ChangedOnDisk : public EditFiles, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedOnDisk, AsksOnceAndLoadsOrKeeps) {
    const ChangeCase& c = GetParam();
    ErrorCapture quiet;
    openOn(levelOf(100));
    press(sf::Keyboard::End);
    const int scrolled = editScrollX;
    ASSERT_GT(scrolled, 0);
    if (c.edited) {
        clickTile(editScrollX / tileSize + 3, 5);
        ASSERT_TRUE(editUnsaved());
    }
    const std::string edited = bytesOf(editImage());
    const sf::Image changed = levelOf(c.changedColumns);
    writeAsAnotherProgram(file, changed);

    // Not before the look is due.
    serveEditor();
    EXPECT_EQ(editQuestion, "");
    passLook();
    const std::string asked = "\"level.png\" was changed by another program. Load it?";
    EXPECT_EQ(editQuestion, asked + (c.edited ? "\n(Your unsaved changes would go.)" : ""));
    // Nothing but the answer is heard meanwhile.
    clickTile(2, 2);
    EXPECT_TRUE(samePixels(bytesOf(editImage()), edited));

    press(c.answer);
    EXPECT_EQ(editQuestion, "");
    if (c.loads) {
        EXPECT_TRUE(samePixels(bytesOf(editImage()), bytesOf(changed)));
        EXPECT_FALSE(editUnsaved());
        EXPECT_EQ(undoSteps(), 0u);
        EXPECT_EQ(editScrollX, std::min(scrolled, editScrollLimit()));
        EXPECT_EQ(editorTitle(), "level.png - Kelvane");
    } else {
        EXPECT_TRUE(samePixels(bytesOf(editImage()), edited));
        EXPECT_TRUE(editUnsaved());
        EXPECT_EQ(editScrollX, scrolled);
        EXPECT_EQ(editorTitle(), "level.png* - Kelvane");
    }
    // That change is asked about once; the next one is asked about again.
    passLook();
    EXPECT_EQ(editQuestion, "");
    writeAsAnotherProgram(file, levelOf(30));
    passLook();
    EXPECT_EQ(editQuestion.rfind(asked, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ChangedOnDisk,
    ::testing::Values(ChangeCase{"LoadedOverEdits", true, sf::Keyboard::Y, true, 100},
                      ChangeCase{"LoadedNarrower", false, sf::Keyboard::Y, true, 45},
                      ChangeCase{"LoadedWithEnter", false, sf::Keyboard::Return, true, 140},
                      ChangeCase{"Declined", true, sf::Keyboard::N, false, 45},
                      ChangeCase{"DeclinedUnedited", false, sf::Keyboard::Escape, false, 45}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(EditFiles, AChangeDuringTestPlayIsAskedAboutWhenItEnds) {
    openOn(levelOf(20));
    press(sf::Keyboard::Tab);
    serveEditor();
    ASSERT_TRUE(testPlaying);
    writeAsAnotherProgram(file, levelOf(25));
    passLook();
    passLook();
    EXPECT_TRUE(testPlaying);
    EXPECT_EQ(editQuestion, "");
    press(sf::Keyboard::Tab);
    serveEditor();
    EXPECT_FALSE(testPlaying);
    EXPECT_NE(editQuestion.find("was changed by another program"), std::string::npos);
}

TEST_F(EditFiles, AnUnreadableChangeKeepsThePictureAndIsNotAskedAgain) {
    openOn(levelOf(20));
    const std::string opened = bytesOf(editImage());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a picture";
    passLook();
    ASSERT_NE(editQuestion, "");
    press(sf::Keyboard::Y);
    EXPECT_TRUE(samePixels(bytesOf(editImage()), opened));
    EXPECT_EQ(editNotice.rfind("level.png cannot be read (", 0), 0u) << editNotice;
    // The file no longer holds the picture.
    EXPECT_TRUE(editUnsaved());
    passLook();
    EXPECT_EQ(editQuestion, "");
}

TEST_F(EditFiles, ARemovedFileIsSaidAndMadeAgainByTheNextSave) {
    openOn(levelOf(20));
    fs::remove(file);
    passLook();
    EXPECT_EQ(editQuestion, "");
    EXPECT_EQ(editNotice, "level.png was removed by another program: Ctrl+S makes it again");
    EXPECT_EQ(editorTitle(), "level.png* - Kelvane");
    passLook();
    saveWithCtrlS();
    EXPECT_TRUE(samePixels(fileBytes(file), bytesOf(levelOf(20))));
    EXPECT_EQ(editorTitle(), "level.png - Kelvane");
    passLook();
    EXPECT_EQ(editQuestion, "");
}

// Unsaved work kept at the close and offered at the next opening: reopened, it is the
// picture as it was, unsaved, and its copy stays until a save; declined, the file is
// edited and the copy still stays until a save, so a stray key loses nothing.
struct RecoveryCase {
    const char* name;
    sf::Keyboard::Key answer;
    bool fileChangedSince;
};

class Recovery : public EditFiles, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(Recovery, OfferedOnTheNextOpening) {
    const RecoveryCase& c = GetParam();
    openOn(levelOf(20));
    clickTile(6, 8);
    const std::string edited = bytesOf(editImage());
    {
        ErrorCapture errors;
        ASSERT_TRUE(close());
        EXPECT_NE(errors.text.str().find(".level.png.unsaved\"; kelvane --edit offers them again"),
                  std::string::npos)
            << errors.text.str();
    }
    const fs::path copy = folder.path / ".level.png.unsaved";
    ASSERT_TRUE(samePixels(fileBytes(copy), edited));
    const sf::Image onDisk = c.fileChangedSince ? levelOf(22) : levelOf(20);
    if (c.fileChangedSince) {
        writeAsAnotherProgram(file, onDisk);
    }

    open();
    const std::string kept = "Unsaved changes to level.png were kept when the editor last closed";
    EXPECT_EQ(editQuestion,
              kept + (c.fileChangedSince ? ",\nand the file has changed since. Reopen them?"
                                         : ".\nReopen them?"));
    press(c.answer);
    const bool reopened = c.answer == sf::Keyboard::Y;
    EXPECT_TRUE(samePixels(bytesOf(editImage()), reopened ? edited : bytesOf(onDisk)));
    EXPECT_EQ(editUnsaved(), reopened);
    EXPECT_EQ(editorTitle(), reopened ? "level.png* - Kelvane" : "level.png - Kelvane");
    EXPECT_TRUE(fs::exists(copy));

    saveWithCtrlS();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(samePixels(fileBytes(file), reopened ? edited : bytesOf(onDisk)));
    // Closed with nothing unsaved, nothing is kept and nothing is offered.
    ASSERT_TRUE(close());
    EXPECT_FALSE(fs::exists(copy));
    open();
    EXPECT_EQ(editQuestion, "");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Recovery,
    ::testing::Values(RecoveryCase{"Reopened", sf::Keyboard::Y, false},
                      RecoveryCase{"ReopenedOverAChangedFile", sf::Keyboard::Y, true},
                      RecoveryCase{"Declined", sf::Keyboard::N, false},
                      RecoveryCase{"DeclinedWithEscape", sf::Keyboard::Escape, true}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(EditFiles, AKilledCloseLeavesWorkThatIsOfferedToo) {
    // A recovery copy's write cut short: a whole picture under the writer's temporary name.
    const fs::path written = folder.path / "written.png";
    ASSERT_TRUE(levelOf(30).saveToFile(written.string()));
    fs::rename(written, folder.path / ".level.png.unsaved.saving-Ab12Cd");
    openOn(levelOf(20));
    EXPECT_NE(editQuestion.find("Reopen them?"), std::string::npos);
    press(sf::Keyboard::Y);
    EXPECT_TRUE(samePixels(bytesOf(editImage()), bytesOf(levelOf(30))));
}

TEST_F(EditFiles, SavingKeepsEveryPixelTheEditorDoesNotOwn) {
    const sf::Image original = levelWithForeignPixels();
    openOn(original);
    clickTile(3, 10);
    const sf::Image edited = editImage();
    saveWithCtrlS();
    EXPECT_EQ(editNotice, "Saved level.png");
    EXPECT_FALSE(editUnsaved());

    sf::Image saved;
    std::string problem;
    ASSERT_TRUE(readPngFile(file.string(), saved, problem)) << problem;
    ASSERT_EQ(saved.getSize(), original.getSize());
    EXPECT_TRUE(samePixels(bytesOf(saved), bytesOf(edited)));
    EXPECT_NE(saved.getPixel(3, 10), original.getPixel(3, 10));
    EXPECT_EQ(saved.getPixel(5, 4), original.getPixel(5, 4));
    for (unsigned y = levelRows; y < original.getSize().y; ++y) {
        for (unsigned x = 0; x < original.getSize().x; ++x) {
            ASSERT_EQ(saved.getPixel(x, y), original.getPixel(x, y)) << x << ", " << y;
        }
    }
    // Our own save is no other program's change.
    passLook();
    EXPECT_EQ(editQuestion, "");
}

TEST_F(EditFiles, TheFirstSaveOfANewFileMakesIt) {
    open();
    EXPECT_TRUE(editFileIsNew);
    EXPECT_EQ(editorTitle(), "level.png* - Kelvane");
    // A file that is not there yet is no change.
    passLook();
    EXPECT_EQ(editQuestion, "");
    saveWithCtrlS();
    EXPECT_TRUE(samePixels(fileBytes(file), bytesOf(levelOf(8))));
    EXPECT_FALSE(editFileIsNew);
    EXPECT_EQ(editorTitle(), "level.png - Kelvane");
    passLook();
    EXPECT_EQ(editQuestion, "");
}

// A full disk: the save leaves the file as it was and the close keeps nothing, both saying
// why in the status line and on standard error.
TEST_F(EditFiles, FailedWritesSayWhyAndLeaveTheFile) {
    openOn(levelOf(400));
    const std::string before = rawContents(file);
    clickTile(4, 4);
    ErrorCapture errors;
    FileSizeLimit full(40);

    saveWithCtrlS();
    EXPECT_EQ(editNotice.rfind("Not saved: ", 0), 0u) << editNotice;
    EXPECT_NE(errors.text.str().find("not saved: "), std::string::npos) << errors.text.str();
    EXPECT_EQ(rawContents(file), before);
    EXPECT_TRUE(editUnsaved());

    EXPECT_FALSE(close());
    EXPECT_EQ(editNotice.rfind("Unsaved changes not kept: ", 0), 0u) << editNotice;
    EXPECT_NE(errors.text.str().find("the unsaved changes could not be kept: "), std::string::npos)
        << errors.text.str();
    EXPECT_FALSE(fs::exists(folder.path / ".level.png.unsaved"));
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path)) {
        EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos)
            << entry.path();
    }
}

// A save is written from a snapshot while the editing goes on: an edit made after Ctrl+S is
// not in the file, so the picture stays unsaved, and our own write is still no other
// program's change.
TEST_F(EditFiles, AnEditDuringASaveStaysUnsaved) {
    openOn(levelOf(300));
    clickTile(4, 4);
    const std::string snapshot = bytesOf(editImage());
    press(sf::Keyboard::S, true);
    serveEditor();
    ASSERT_TRUE(editSaveUnderway());
    EXPECT_EQ(editNotice, "Saving level.png...");
    clickTile(5, 5);
    const std::string later = bytesOf(editImage());
    ASSERT_NE(later, snapshot);
    serveUntilSaved();
    EXPECT_EQ(editNotice, "Saved level.png");
    EXPECT_TRUE(samePixels(fileBytes(file), snapshot));
    EXPECT_TRUE(editUnsaved());
    EXPECT_EQ(editorTitle(), "level.png* - Kelvane");
    passLook();
    EXPECT_EQ(editQuestion, "");
    // Undone back to the snapshot, the picture is still not known to match the file: the
    // star stays until the next save, which writes the picture as it is.
    press(sf::Keyboard::Z, true);
    EXPECT_TRUE(editUnsaved());
    saveWithCtrlS();
    EXPECT_FALSE(editUnsaved());
    EXPECT_TRUE(samePixels(fileBytes(file), snapshot));
}

// The window's close while a save is written waits for it, the window still served and
// drawn meanwhile, then closes with nothing left to keep.
TEST_F(EditFiles, ACloseDuringASaveWaitsForIt) {
    openOn(levelOf(300));
    clickTile(4, 4);
    const std::string edited = bytesOf(editImage());
    press(sf::Keyboard::S, true);
    serveEditor();
    ASSERT_TRUE(editSaveUnderway());
    sf::Event closed{};
    closed.type = sf::Event::Closed;
    handleEvent(closed);
    EXPECT_FALSE(quitRequested);
    EXPECT_EQ(editNotice, "Saving level.png: the window closes when it is written");
    serveUntilSaved();
    EXPECT_TRUE(quitRequested);
    quitRequested = false;
    EXPECT_TRUE(samePixels(fileBytes(file), edited));
    EXPECT_EQ(closeEditor(), 0);
    EXPECT_FALSE(fs::exists(folder.path / ".level.png.unsaved"));
}

// Ctrl+S again while a save is written saves once more when it is done: the file ends up
// with the picture as it was at the second Ctrl+S, edits made between the two included.
TEST_F(EditFiles, ASaveAskedForDuringASaveFollowsIt) {
    openOn(levelOf(300));
    clickTile(4, 4);
    press(sf::Keyboard::S, true);
    serveEditor();
    ASSERT_TRUE(editSaveUnderway());
    clickTile(6, 6);
    press(sf::Keyboard::S, true);
    serveUntilSaved();
    EXPECT_EQ(editNotice, "Saved level.png");
    EXPECT_FALSE(editUnsaved());
    EXPECT_TRUE(samePixels(fileBytes(file), bytesOf(editImage())));
}

} // namespace
