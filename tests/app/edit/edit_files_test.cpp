// The editor's file on disk, driven through the input door and the session's service between
// ticks, in the real window: another program's change asked about and loaded or declined, a
// removal, unsaved work kept as the editor closes and offered on the next opening (beside the
// level or in the player's folder, never through or over what another put there), the close
// question, a save that asks before writing into what took the file's place, and Ctrl+S
// writing every pixel as edited, the maker's own ones too.
#include "app/edit/edit_session.h"
#include "app/input/door.h"
#include "app/loop/main_loop.h"
#include "app/platform/x_errors.h"
#include "common/state.h"
#include "resources/image_file.h"
#include "resources/picture_names.h"
#include "support/file_size_limit.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "support/scratch_places.h"
#include "ui/edit/editor.h"
#include "world/blueprint_edit.h"
#include "world/blueprint_save.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// XDG_DATA_HOME pointed somewhere for the test's length, then put back.
struct DataHome {
    std::string saved;
    bool had = std::getenv("XDG_DATA_HOME") != nullptr;
    explicit DataHome(const fs::path& to) {
        if (had) {
            saved = std::getenv("XDG_DATA_HOME");
        }
        setenv("XDG_DATA_HOME", to.c_str(), 1);
    }
    ~DataHome() {
        if (had) {
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }
};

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
    // The player's Kelvane folder, and its folder of copies that had nowhere else to go.
    DataHome dataHome{folder.path / "data"};
    fs::path recovered = folder.path / "data" / "kelvane" / "recovered";

    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        resetHarness();
        ASSERT_TRUE(levelOf(8).saveToFile(templateFile.string()));
    }
    void TearDown() override {
        finishEditSave(true);
        job = Job::Play;
        testPlaying = false;
        quitRequested = false;
        beforeDisplayLossExit = nullptr;
        resetEditor();
    }

    // Opens the file as `kelvane --edit` does, up to the editor's first tick.
    void open() {
        job = Job::Edit;
        std::ostringstream errors;
        ASSERT_TRUE(openEditFile(file.string(), templateFile.string(), errors)) << errors.str();
        beginEditing();
    }
    void openOn(const sf::Image& picture) {
        ASSERT_TRUE(picture.saveToFile(file.string()));
        open();
    }
    // `name` opened in a folder of its own and edited, then that folder gone (a stick pulled
    // out). The edited picture's bytes.
    std::string editThenLoseFolder(const std::string& name = "level.png") {
        const fs::path stick = folder.path / "stick";
        fs::create_directory(stick);
        file = stick / name;
        openOn(levelOf(20));
        clickTile(6, 8);
        const std::string edited = bytesOf(editImage());
        fs::remove_all(stick);
        return edited;
    }
    // A level with an edit, and Ctrl+S served once: its save is being written. The edited
    // picture's bytes.
    std::string startSaving() {
        openOn(levelOf(300));
        clickTile(4, 4);
        const std::string edited = bytesOf(editImage());
        press(sf::Keyboard::S, true);
        serveEditor();
        EXPECT_TRUE(editSaveUnderway());
        return edited;
    }
    // Closes as the window's close does, and leaves the editor.
    bool close() {
        const bool kept = keepUnsavedWork();
        job = Job::Play;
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
// picture as it was, unsaved, and the copy is this editor's, gone with the next save; kept for
// later, it stays through a save and is offered again, and this editor's own work goes under
// another name beside it.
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
    EXPECT_EQ(editAnswerKeys(), "Y: reopen      K: keep for later      D: discard");
    press(c.answer);
    const bool reopened = c.answer == sf::Keyboard::Y;
    EXPECT_TRUE(samePixels(bytesOf(editImage()), reopened ? edited : bytesOf(onDisk)));
    EXPECT_EQ(editUnsaved(), reopened);
    EXPECT_EQ(editorTitle(), reopened ? "level.png* - Kelvane" : "level.png - Kelvane");
    EXPECT_TRUE(fs::exists(copy));

    if (!reopened) {
        // Editing on and closing again writes this editor's work beside the kept copy.
        clickTile(9, 9);
        const std::string second = bytesOf(editImage());
        ErrorCapture quiet;
        ASSERT_TRUE(close());
        EXPECT_TRUE(samePixels(fileBytes(copy), edited));
        EXPECT_TRUE(samePixels(fileBytes(folder.path / ".level.png.unsaved-2"), second));
        open();
        EXPECT_EQ(editQuestion.rfind("Unsaved changes to level.png were kept when an editor "
                                     "closed (1 of 2, newest first)",
                                     0),
                  0u)
            << editQuestion;
        press(sf::Keyboard::K);
        EXPECT_NE(editQuestion.find("(2 of 2, newest first)"), std::string::npos);
        press(sf::Keyboard::Escape);
        EXPECT_EQ(editQuestion, "");
        clickTile(10, 10);
        ASSERT_TRUE(close());
        open();
        EXPECT_NE(editQuestion.find("(1 of 3, newest first)"), std::string::npos);
        press(sf::Keyboard::Escape);
        press(sf::Keyboard::Escape);
        press(sf::Keyboard::Escape);
    }

    saveWithCtrlS();
    EXPECT_EQ(fs::exists(copy), !reopened);
    EXPECT_TRUE(samePixels(fileBytes(file), reopened ? edited : bytesOf(onDisk)));
    // Closed with nothing unsaved, nothing is kept; a copy kept for later is offered again.
    ASSERT_TRUE(close());
    open();
    EXPECT_EQ(editQuestion.empty(), reopened);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Recovery,
    ::testing::Values(RecoveryCase{"Reopened", sf::Keyboard::Y, false},
                      RecoveryCase{"ReopenedOverAChangedFile", sf::Keyboard::Y, true},
                      RecoveryCase{"KeptForLater", sf::Keyboard::K, false},
                      RecoveryCase{"KeptWithEscape", sf::Keyboard::Escape, true}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) {
        return std::string(info.param.name);
    });

// Discarding asks again; only the second key removes the copy, and a no goes back to the offer.
TEST_F(EditFiles, DiscardingAKeptCopyTakesASecondKey) {
    openOn(levelOf(20));
    clickTile(6, 8);
    {
        ErrorCapture quiet;
        ASSERT_TRUE(close());
    }
    const fs::path copy = folder.path / ".level.png.unsaved";
    open();
    press(sf::Keyboard::D);
    EXPECT_EQ(editQuestion, "Discard the kept changes in \".level.png.unsaved\" for good?");
    press(sf::Keyboard::N);
    EXPECT_NE(editQuestion.find("Reopen them?"), std::string::npos);
    EXPECT_TRUE(fs::exists(copy));
    press(sf::Keyboard::D);
    press(sf::Keyboard::D);
    EXPECT_EQ(editQuestion, "");
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(editNotice, "Discarded the kept changes in \".level.png.unsaved\"");
}

// What is planted at the copy's name before the editor opens: never offered, read, written
// through or removed, and said in one line; the editor's own copy takes the next name.
struct PlantCase {
    const char* name;
    void (*plant)(const fs::path& at, const fs::path& outside);
    const char* said;
};

class PlantedCopyName : public EditFiles, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedCopyName, IsLeftAloneAndSaid) {
    const PlantCase& c = GetParam();
    const fs::path at = folder.path / ".level.png.unsaved";
    const fs::path outside = folder.path / "outside";
    fs::create_directories(outside / "folder");
    const std::string notes = "the maker's notes";
    std::ofstream(outside / "notes.txt") << notes;
    c.plant(at, outside);
    ASSERT_TRUE(levelOf(20).saveToFile(file.string()));
    job = Job::Edit;
    std::ostringstream errors;
    ASSERT_TRUE(openEditFile(file.string(), templateFile.string(), errors));
    beginEditing();
    EXPECT_EQ(editQuestion, "");
    const std::string said =
        "\".level.png.unsaved\" is " + std::string(c.said) + ", not a kept copy: left alone";
    EXPECT_EQ(editNotice, said);
    const std::string lines = errors.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find(std::string(c.said) + ", not a kept copy: left alone"), std::string::npos)
        << lines;

    clickTile(6, 8);
    const std::string edited = bytesOf(editImage());
    {
        ErrorCapture quiet;
        ASSERT_TRUE(close());
    }
    EXPECT_EQ(rawContents(outside / "notes.txt"), notes);
    EXPECT_TRUE(fs::is_empty(outside / "folder"));
    EXPECT_NE(fs::symlink_status(at).type(), fs::file_type::regular);
    EXPECT_TRUE(samePixels(fileBytes(folder.path / ".level.png.unsaved-2"), edited));
    // The next opening offers the editor's own copy and still leaves the planted one alone;
    // the save removes the copy and nothing else.
    open();
    EXPECT_NE(editQuestion.find("were kept when the editor last closed"), std::string::npos);
    press(sf::Keyboard::Y);
    EXPECT_TRUE(samePixels(bytesOf(editImage()), edited));
    saveWithCtrlS();
    EXPECT_FALSE(fs::exists(folder.path / ".level.png.unsaved-2"));
    EXPECT_NE(fs::symlink_status(at).type(), fs::file_type::not_found);
    EXPECT_EQ(rawContents(outside / "notes.txt"), notes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedCopyName,
    ::testing::Values(
        PlantCase{"LinkToAFileOutside",
                  [](const fs::path& at, const fs::path& outside) {
                      fs::create_symlink(outside / "notes.txt", at);
                  },
                  "a symbolic link"},
        PlantCase{"LinkToAFolder",
                  [](const fs::path& at, const fs::path& outside) {
                      fs::create_directory_symlink(outside / "folder", at);
                  },
                  "a symbolic link"},
        PlantCase{"Fifo", [](const fs::path& at, const fs::path&) { mkfifo(at.c_str(), 0600); },
                  "a named pipe"},
        PlantCase{"Folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); },
                  "a folder"}),
    [](const ::testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

// Two editors on one file: this session, and another written as its writer writes. Neither's
// save or close loses the other's copy.
TEST_F(EditFiles, TwoEditorsKeepEachOthersCopies) {
    openOn(levelOf(20));
    // The other editor closes first: its copy takes the first name.
    RecoveryCopy theirs;
    std::string problem;
    ASSERT_TRUE(writeRecoveryCopy(file.string(), viewOf(levelOf(30)), {}, theirs, problem))
        << problem;
    clickTile(6, 8);
    saveWithCtrlS();
    EXPECT_EQ(editNotice, "Saved level.png");
    EXPECT_TRUE(samePixels(fileBytes(theirs.path), bytesOf(levelOf(30))));
    clickTile(7, 8);
    const std::string mine = bytesOf(editImage());
    ErrorCapture quiet;
    ASSERT_TRUE(close());
    EXPECT_TRUE(samePixels(fileBytes(folder.path / ".level.png.unsaved-2"), mine));
    // The other one writes its copy again: its own file, not this editor's.
    ASSERT_TRUE(writeRecoveryCopy(file.string(), viewOf(levelOf(31)), theirs, theirs, problem))
        << problem;
    EXPECT_EQ(theirs.path, (folder.path / ".level.png.unsaved").string());
    EXPECT_TRUE(samePixels(fileBytes(folder.path / ".level.png.unsaved-2"), mine));
}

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

// The names the file was opened with go into its saves and the copy a close keeps, and come
// back with that copy; a new level takes none from the template it starts from.
TEST_F(EditFiles, ALevelsNamesOutliveItsSavesAndItsKeptCopy) {
    const PictureNames names{"Stacks", "Ana", "Drop a crate in mid-air to stack it"};
    FileStamp stamp;
    std::string problem;
    ASSERT_TRUE(saveBlueprint(templateFile.string(), viewOf(levelOf(8)), stamp, problem, names));
    open();
    EXPECT_TRUE(editNames == PictureNames());
    finishEditSave(true);
    resetEditor();

    ASSERT_TRUE(saveBlueprint(file.string(), viewOf(levelOf(20)), stamp, problem, names));
    open();
    clickTile(3, 10);
    saveWithCtrlS();
    PictureNames saved;
    ASSERT_TRUE(readPngNames(file.string(), saved, problem)) << problem;
    EXPECT_TRUE(saved == names);

    clickTile(4, 10);
    ASSERT_TRUE(close());
    PictureNames kept;
    ASSERT_TRUE(readPngNames((folder.path / ".level.png.unsaved").string(), kept, problem));
    EXPECT_TRUE(kept == names);

    resetEditor();
    editNames = PictureNames();
    ASSERT_TRUE(saveBlueprint(file.string(), viewOf(levelOf(20)), stamp, problem));
    open();
    EXPECT_TRUE(editNames == PictureNames());
    press(sf::Keyboard::Y);
    EXPECT_TRUE(editNames == names);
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

// The close question's answers, with a kept copy of another editor's beside the level that
// no answer touches.
struct CloseCase {
    const char* name;
    void (*answer)();
    bool closes;
    bool saved;    // the level holds the edits
    bool copyKept; // this editor's copy holds them
    bool editing;  // the question is gone and the editor goes on
};

void pressY() {
    press(sf::Keyboard::Y);
}
void pressN() {
    press(sf::Keyboard::N);
}
void pressEscape() {
    press(sf::Keyboard::Escape);
}
void closeAgain() {
    requestEditorClose();
}
void loseDisplay() {
    beforeDisplayLossExit();
}

class CloseQuestion : public EditFiles, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuestion, Answers) {
    const CloseCase& c = GetParam();
    openOn(levelOf(20));
    RecoveryCopy theirs;
    std::string problem;
    ASSERT_TRUE(writeRecoveryCopy(file.string(), viewOf(levelOf(30)), {}, theirs, problem))
        << problem;
    clickTile(6, 8);
    const std::string edited = bytesOf(editImage());
    const fs::path mine = folder.path / ".level.png.unsaved-2";
    ErrorCapture errors;

    requestEditorClose();
    EXPECT_FALSE(quitRequested);
    EXPECT_EQ(editQuestion, "Save changes to level.png? Y save, N discard, Escape keep editing");
    // The work is kept before the answer, whatever the window does next.
    EXPECT_TRUE(samePixels(fileBytes(mine), edited));
    c.answer();
    // A yes saves beside the window: the loop's passes go on until it is written.
    serveUntilSaved();

    EXPECT_EQ(quitRequested.load(), c.closes);
    // Asked again or lost, the window goes with the question still up.
    EXPECT_EQ(editQuestion.empty(), c.editing || !c.copyKept);
    EXPECT_TRUE(samePixels(fileBytes(file), c.saved ? edited : bytesOf(levelOf(20))));
    EXPECT_EQ(fs::exists(mine), c.copyKept);
    if (c.copyKept) {
        EXPECT_TRUE(samePixels(fileBytes(mine), edited));
    }
    EXPECT_TRUE(samePixels(fileBytes(theirs.path), bytesOf(levelOf(30))));
    if (c.closes) {
        EXPECT_EQ(closeEditor(), 0);
        EXPECT_EQ(fs::exists(mine), c.copyKept);
    } else if (c.editing) {
        // Back to editing: the title still says unsaved, and Ctrl+S takes this editor's copy.
        EXPECT_EQ(editorTitle(), "level.png* - Kelvane");
        saveWithCtrlS();
        EXPECT_FALSE(fs::exists(mine));
        EXPECT_TRUE(fs::exists(theirs.path));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CloseQuestion,
    ::testing::Values(CloseCase{"YSavesThenCloses", pressY, true, true, false, false},
                      CloseCase{"NDiscardsAndRemovesItsOwnCopy", pressN, true, false, false, false},
                      CloseCase{"EscapeKeepsEditing", pressEscape, false, false, true, true},
                      CloseCase{"ASecondCloseKeepsTheCopy", closeAgain, true, false, true, false},
                      CloseCase{"ALostDisplayKeepsTheCopy", loseDisplay, false, false, true,
                                false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(EditFiles, NothingUnsavedClosesAtOnce) {
    openOn(levelOf(20));
    requestEditorClose();
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(editQuestion, "");
    EXPECT_EQ(closeEditor(), 0);
    EXPECT_EQ(everythingUnder(folder.path), (std::set<std::string>{"level.png", "template.png"}));
}

// The level's folder vanishes while editing (a stick pulled out): the copy goes to the
// player's recovered folder under the level's name, is said there, and is offered by the
// next opening of that level, and of no other of the same name.
TEST_F(EditFiles, AVanishedFolderKeepsTheCopyInThePlayersFolder) {
    const fs::path stick = folder.path / "stick";
    const std::string edited = editThenLoseFolder();
    ErrorCapture errors;
    requestEditorClose();
    const fs::path kept = recovered / "level.png";
    EXPECT_TRUE(samePixels(fileBytes(kept), edited));
    EXPECT_EQ(editQuestion, "Save changes to level.png? Y save, N discard, Escape keep editing");
    EXPECT_EQ(editNotice, "Unsaved changes kept in " + kept.string());
    EXPECT_NE(errors.text.str().find("kept in \"" + kept.string() + "\""), std::string::npos)
        << errors.text.str();
    requestEditorClose();
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(closeEditor(), 0);
    job = Job::Play;
    quitRequested = false;

    // Another level of that name is not offered it.
    const fs::path other = folder.path / "other" / "level.png";
    fs::create_directories(other.parent_path());
    file = other;
    openOn(levelOf(20));
    EXPECT_EQ(editQuestion, "");
    job = Job::Play;

    fs::create_directory(stick);
    file = stick / "level.png";
    openOn(levelOf(20));
    EXPECT_EQ(editQuestion,
              "Unsaved changes to level.png were kept when the editor last closed,\nin " +
                  kept.string() + ",\nand the file has changed since. Reopen them?");
    press(sf::Keyboard::Y);
    EXPECT_TRUE(samePixels(bytesOf(editImage()), edited));
    saveWithCtrlS();
    EXPECT_TRUE(samePixels(fileBytes(file), edited));
    EXPECT_TRUE(everythingUnder(recovered).empty());
}

// A name that is shown escaped ("lev\x1bel\xff.png") is still the file's own name on the
// disk: its copy in the player's folder takes that name and is found again by it.
TEST_F(EditFiles, ALevelWithAStrangeNameFindsItsRecoveredCopy) {
    const fs::path stick = folder.path / "stick";
    const std::string name = "lev\x1b"
                             "el\xff.png";
    const std::string edited = editThenLoseFolder(name);
    ErrorCapture errors;
    requestEditorClose();
    EXPECT_TRUE(samePixels(fileBytes(recovered / name), edited));
    requestEditorClose();
    EXPECT_EQ(closeEditor(), 0);
    job = Job::Play;
    quitRequested = false;

    fs::create_directory(stick);
    openOn(levelOf(20));
    EXPECT_EQ(editQuestion.rfind("Unsaved changes to lev\\x1bel\\xff.png were kept", 0), 0u)
        << editQuestion;
    press(sf::Keyboard::Y);
    EXPECT_TRUE(samePixels(bytesOf(editImage()), edited));
}

// Every name a copy may take beside the level holds something planted: the copy goes to the
// player's folder, and nothing planted is touched.
TEST_F(EditFiles, EveryCopyNameTakenKeepsTheCopyInThePlayersFolder) {
    openOn(levelOf(20));
    for (int number = 1; number <= copyNamesTried; ++number) {
        const fs::path at = folder.path / numberedCopyName(".level.png.unsaved", number);
        if (number % 2 == 0) {
            ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
        } else {
            fs::create_directory(at);
        }
    }
    const std::set<std::string> planted = everythingUnder(folder.path);
    clickTile(6, 8);
    ErrorCapture errors;
    ASSERT_TRUE(close());
    EXPECT_TRUE(samePixels(fileBytes(recovered / "level.png"), bytesOf(editImage())));
    std::set<std::string> after = everythingUnder(folder.path);
    for (auto at = after.begin(); at != after.end();) {
        at = at->rfind("data", 0) == 0 ? after.erase(at) : std::next(at);
    }
    EXPECT_EQ(after, planted);
}

// Nowhere to write: the level's folder gone and the player's folder a file. The close is
// refused, another close request changes nothing, and only "close anyway" closes.
TEST_F(EditFiles, ACloseWithNowhereToKeepTheWorkIsRefused) {
    editThenLoseFolder();
    std::ofstream(folder.path / "data") << "a file, not a folder";
    ErrorCapture errors;
    requestEditorClose();
    EXPECT_FALSE(quitRequested);
    EXPECT_EQ(editQuestion.rfind("Not closed: the unsaved changes to level.png can be kept "
                                 "nowhere\n(no such folder; in ",
                                 0),
              0u)
        << editQuestion;
    EXPECT_EQ(editAnswerKeys(), "Escape: keep editing      C: close anyway");
    requestEditorClose();
    EXPECT_FALSE(quitRequested);
    press(sf::Keyboard::Escape);
    EXPECT_EQ(editQuestion, "");
    EXPECT_FALSE(quitRequested);
    requestEditorClose();
    press(sf::Keyboard::C);
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(closeEditor(), 0);
    EXPECT_NE(errors.text.str().find("closed as asked: the unsaved changes are lost"),
              std::string::npos)
        << errors.text.str();
}

// The file swapped under the open editor for a link, or for a folder: the save asks first,
// naming where the link points, and writes only on a yes. A link that was there at the
// opening is followed as ever.
TEST_F(EditFiles, ASaveAsksBeforeWritingIntoALinkOrFolderPutInTheFilesPlace) {
    const fs::path notes = folder.path / "notes.txt";
    std::ofstream(notes) << "the maker's notes";
    openOn(levelOf(20));
    clickTile(6, 8);
    const std::string edited = bytesOf(editImage());
    fs::rename(file, folder.path / "moved.png");
    fs::create_symlink(notes, file);
    passLook();
    EXPECT_NE(editQuestion.find("was changed by another program"), std::string::npos);
    press(sf::Keyboard::N);

    saveWithCtrlS();
    EXPECT_EQ(editQuestion, "\"level.png\" is now a link to \"" + notes.string() +
                                "\",\nnot the file that was opened. Save there?");
    press(sf::Keyboard::N);
    EXPECT_EQ(rawContents(notes), "the maker's notes");
    EXPECT_EQ(editNotice, "Not saved: level.png is left as it is");
    EXPECT_TRUE(editUnsaved());
    saveWithCtrlS();
    press(sf::Keyboard::Y);
    serveUntilSaved();
    EXPECT_TRUE(samePixels(fileBytes(notes), edited));
    EXPECT_EQ(editNotice, "Saved level.png");
    // Said yes to, the link is the file now.
    clickTile(7, 8);
    saveWithCtrlS();
    EXPECT_EQ(editQuestion, "");

    fs::remove(file);
    fs::create_directory(file);
    passLook();
    press(sf::Keyboard::N);
    saveWithCtrlS();
    EXPECT_EQ(editQuestion, "\"level.png\" is now a folder,\nnot the file that was opened. "
                            "Write into it?");
    press(sf::Keyboard::N);
    EXPECT_TRUE(fs::is_empty(file));
}

TEST_F(EditFiles, ALinkThereAtTheOpeningIsFollowedWithoutAsking) {
    const fs::path real = folder.path / "real.png";
    ASSERT_TRUE(levelOf(20).saveToFile(real.string()));
    fs::create_symlink(real, file);
    open();
    clickTile(6, 8);
    saveWithCtrlS();
    EXPECT_EQ(editQuestion, "");
    EXPECT_TRUE(samePixels(fileBytes(real), bytesOf(editImage())));
    EXPECT_TRUE(fs::is_symlink(file));
}

// A full disk, a real one: a tiny tmpfs in a mount namespace of a child's own (unshare -rm).
// The copy cannot go beside the level and goes to the player's folder on another disk.
TEST_F(EditFiles, AFullDiskKeepsTheCopyInThePlayersFolder) {
    const fs::path disk = folder.path / "disk";
    fs::create_directory(disk);
    file = disk / "level.png";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As root a mount namespace of its own is enough; anyone else makes a user one too.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                _exit(77);
            }
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=200k") != 0) {
            _exit(77);
        }
        job = Job::Edit;
        std::ostringstream errors;
        if (!levelOf(20).saveToFile(file.string()) ||
            !openEditFile(file.string(), templateFile.string(), errors)) {
            _exit(2);
        }
        beginEditStep();
        paintTile({6, 8}, BlueprintWall);
        endEditStep();
        {
            std::ofstream filler(disk / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size())) {
            }
        }
        std::cerr.rdbuf(errors.rdbuf());
        std::string problem;
        RecoveryCopy ignored;
        if (writeRecoveryCopy(file.string(), editView(), {}, ignored, problem) ||
            problem != "no space left on the disk") {
            _exit(3);
        }
        if (!keepUnsavedWork()) {
            _exit(4);
        }
        _exit(fileBytes(recovered / "level.png") == bytesOf(editImage()) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "unshare -rm is not permitted here: no tmpfs of the test's own to fill";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's step that failed";
    EXPECT_TRUE(fs::exists(recovered / "level.png.level"));
}

// A save is written from a snapshot while the editing goes on: an edit made after Ctrl+S is
// not in the file, so the picture stays unsaved, and our own write is still no other
// program's change.
TEST_F(EditFiles, AnEditDuringASaveStaysUnsaved) {
    const std::string snapshot = startSaving();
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
    const std::string edited = startSaving();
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
    startSaving();
    clickTile(6, 6);
    press(sf::Keyboard::S, true);
    serveUntilSaved();
    EXPECT_EQ(editNotice, "Saved level.png");
    EXPECT_FALSE(editUnsaved());
    EXPECT_TRUE(samePixels(fileBytes(file), bytesOf(editImage())));
}

} // namespace
