// Saving an edited blueprint: every pixel the game read comes back from the saved file, with
// no chunk that could shift a colour; a save that fails or is killed midway leaves the old
// file whole; the stamp sees another program's writes and not a read; the recovery copy
// lies hidden beside the file whatever its name, is never written through or over what it did
// not write itself, and what a killed save left is made a copy of or cleared.
#include "resources/image_file.h"
#include "support/file_size_limit.h"
#include "support/png_bytes.h"
#include "support/scratch_folder.h"
#include "support/scratch_places.h"
#include "world/blueprint_save.h"
#include "world/legend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

Bytes bytesOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

sf::Image readBack(const fs::path& path) {
    sf::Image picture;
    std::string problem;
    EXPECT_TRUE(readPngFile(path.string(), picture, problem)) << path << ": " << problem;
    return picture;
}

bool samePixels(const sf::Image& a, const sf::Image& b) {
    return a.getSize() == b.getSize() &&
           std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(),
                       std::size_t{a.getSize().x} * a.getSize().y * 4) == 0;
}

// A small level as a maker leaves it after a paint program: the legend's tiles, notes in
// colours of their own, partly and fully transparent pixels (the colour under a transparent
// one too), and rows below the 22 the game reads.
sf::Image paintedElsewhere() {
    sf::Image picture;
    picture.create(12, 30, emptyColor);
    for (unsigned x = 0; x < 12; ++x) {
        picture.setPixel(x, 21, wallColor);
    }
    picture.setPixel(1, 20, startColor);
    picture.setPixel(10, 20, goalColor);
    picture.setPixel(5, 20, blockColor);
    picture.setPixel(7, 19, trackColor);
    picture.setPixel(3, 4, sf::Color(254, 0, 0));       // a near red, not a track
    picture.setPixel(4, 4, sf::Color(0, 0, 255, 128));  // a start, half transparent
    picture.setPixel(5, 4, sf::Color(200, 100, 50, 0)); // transparent, its colour kept
    picture.setPixel(6, 4, sf::Color(125, 75, 0, 1));   // a crate, all but invisible
    picture.setPixel(2, 25, sf::Color(40, 80, 160));    // a maker's note below the level
    picture.setPixel(11, 29, sf::Color(1, 2, 3, 4));
    return picture;
}

// A picture of noise, which compresses badly, so encoding it takes a while.
sf::Image noise(unsigned width, unsigned height) {
    sf::Image picture;
    picture.create(width, height);
    std::uint32_t state = 12345;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y,
                             sf::Color(state >> 24, state >> 16 & 0xff, state >> 8 & 0xff, 255));
        }
    }
    return picture;
}

std::vector<std::string> chunkTypes(const Bytes& png) {
    std::vector<std::string> types;
    for (const ChunkSpan& span : chunksOf(png)) {
        if (types.empty() || types.back() != span.type) {
            types.push_back(span.type);
        }
    }
    return types;
}

TEST(BlueprintSave, EveryPixelTheGameReadComesBackAsPlainEightBitRgba) {
    ScratchFolder scratch("blueprint-save");
    ASSERT_FALSE(scratch.path.empty());
    struct Case {
        const char* what;
        Bytes file;
    };
    const std::vector<Case> cases = {
        {"the shipped blueprint", bytesOf("level editor/blueprint.png")},
        {"16-bit RGBA", encodePng(plain("sixteen", PNG_COLOR_TYPE_RGB_ALPHA, 16, 40, 25))},
        {"a palette with transparent entries",
         encodePng({"palette", PNG_COLOR_TYPE_PALETTE, 8, false, 40, 25, 6, 3, false, false})},
        {"16-bit grey, interlaced, a key colour and a gamma",
         encodePng({"grey", PNG_COLOR_TYPE_GRAY, 16, true, 40, 25, 0, 0, true, true})},
    };
    const fs::path level = scratch.path / "level.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        writeBytes(level, c.file);
        const sf::Image read = readBack(level);
        FileStamp saved;
        std::string problem;
        ASSERT_TRUE(saveBlueprint(level.string(), read, saved, problem)) << problem;
        EXPECT_TRUE(samePixels(readBack(level), read));
        const Bytes written = bytesOf(level);
        EXPECT_EQ(chunkTypes(written), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        const std::vector<ChunkSpan> chunks = chunksOf(written);
        const ChunkSpan& header = firstChunk(chunks, "IHDR");
        EXPECT_EQ(written[header.dataStart() + 8], 8);                        // bit depth
        EXPECT_EQ(written[header.dataStart() + 9], PNG_COLOR_TYPE_RGB_ALPHA); // colour type
        EXPECT_TRUE(sameStamp(saved, stampOf(level.string())));
    }

    // What the editor does not own survives, a new file is made, and nothing else is left.
    const sf::Image notes = paintedElsewhere();
    const fs::path made = scratch.path / "new level.png";
    FileStamp saved;
    std::string problem;
    ASSERT_TRUE(saveBlueprint(made.string(), notes, saved, problem)) << problem;
    EXPECT_TRUE(samePixels(readBack(made), notes));
    EXPECT_EQ(everythingUnder(scratch.path), (std::set<std::string>{"level.png", "new level.png"}));

    // The widest picture the game reads saves too: libpng's own limit is half as wide.
    sf::Image widest;
    widest.create(maxPictureWidth, 1, emptyColor);
    widest.setPixel(maxPictureWidth - 1, 0, goalColor);
    const fs::path wide = scratch.path / "widest.png";
    ASSERT_TRUE(saveBlueprint(wide.string(), widest, saved, problem)) << problem;
    EXPECT_TRUE(samePixels(readBack(wide), widest));
}

// The names a level was opened with go out with its save and both kinds of kept copy, as UTF-8
// iTXt the reader and the chunk walk take back; a name left out writes no chunk.
TEST(BlueprintSave, KeepsTheLevelsNamesInTheSaveAndItsCopies) {
    ScratchFolder scratch("blueprint-save");
    ASSERT_FALSE(scratch.path.empty());
    const sf::Image picture = paintedElsewhere();
    const PictureNames names{"Caf\xc3\xa9 \xe2\x86\x92 up", "",
                             "Drop a crate in mid-air to stack it"};
    const std::string level = (scratch.path / "level.png").string();
    FileStamp saved;
    std::string problem;
    ASSERT_TRUE(saveBlueprint(level, viewOf(picture), saved, problem, names)) << problem;
    RecoveryCopy besideCopy;
    ASSERT_TRUE(writeRecoveryCopy(level, viewOf(picture), {}, besideCopy, problem, names));
    fs::create_directory(scratch.path / "kept");
    RecoveryCopy keptCopy;
    ASSERT_TRUE(writeCopyInto((scratch.path / "kept").string(), level, viewOf(picture), {},
                              keptCopy, problem, names));
    for (const std::string& path : {level, besideCopy.path, keptCopy.path}) {
        SCOPED_TRACE(path);
        const Bytes written = bytesOf(path);
        // Before the pixels, so a walk for the title reads the file's first bytes only.
        EXPECT_EQ(chunkTypes(written), (std::vector<std::string>{"IHDR", "iTXt", "IDAT", "IEND"}));
        RgbaPixels pixels;
        PictureNames read;
        ASSERT_TRUE(readPngPixels(path, pixels, problem, nullptr, &read)) << problem;
        EXPECT_TRUE(read == names);
        EXPECT_TRUE(samePixels(readBack(path), picture));
        PictureNames walked;
        ASSERT_TRUE(readPngNames(path, walked, problem));
        EXPECT_TRUE(walked == names);
    }
}

// A level painted elsewhere, saved once in a scratch folder of its own.
class SavedLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        ASSERT_TRUE(saveBlueprint(level.string(), paintedElsewhere(), saved, problem)) << problem;
    }
    ScratchFolder scratch{"blueprint-save"};
    const fs::path level = scratch.path / "level.png";
    FileStamp saved;
    std::string problem;
};

TEST_F(SavedLevel, AFailedSaveLeavesTheOldFileWholeAndNothingBesideIt) {
    const Bytes before = bytesOf(level);
    {
        const FileSizeLimit fullDisk(before.size() + 100);
        EXPECT_FALSE(saveBlueprint(level.string(), noise(300, 300), saved, problem));
    }
    EXPECT_EQ(problem, "larger than the system lets a file grow");
    EXPECT_FALSE(saveBlueprint(level.string(), sf::Image(), saved, problem));
    EXPECT_EQ(problem, "an empty picture");
    EXPECT_EQ(bytesOf(level), before);
    EXPECT_FALSE(saveBlueprint((scratch.path / "gone" / "level.png").string(), paintedElsewhere(),
                               saved, problem));
    EXPECT_EQ(problem, "no such folder");
    EXPECT_EQ(everythingUnder(scratch.path), std::set<std::string>{"level.png"});
}

// The names a killed save leaves beside `level.png`.
std::vector<fs::path> unfinishedSaves(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("level.png.saving-", 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

TEST_F(SavedLevel, ASaveKilledMidwayLeavesTheOldFileWholeAndItsHalfFileIsClearedNextTime) {
    const Bytes before = bytesOf(level);
    const sf::Image large = noise(3000, 2000);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileStamp ignored;
        std::string ignoredProblem;
        saveBlueprint(level.string(), large, ignored, ignoredProblem);
        _exit(0);
    }
    // Killed as soon as the picture has started to reach the disk; a guard against a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool started = false;
    while (!started && std::chrono::steady_clock::now() < giveUp) {
        for (const fs::path& file : unfinishedSaves(scratch.path)) {
            std::error_code error;
            started = started || fs::file_size(file, error) > 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it could be killed";

    EXPECT_EQ(bytesOf(level), before);
    const std::vector<fs::path> left = unfinishedSaves(scratch.path);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(everythingUnder(scratch.path),
              (std::set<std::string>{"level.png", left[0].filename().string()}));
    // Half a picture is of no use to anyone: the next open clears it and makes no copy of it.
    tidyUnfinishedSaves(level.string());
    EXPECT_EQ(everythingUnder(scratch.path), std::set<std::string>{"level.png"});
}

void setModified(const fs::path& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Every whole leftover holds work: each becomes a copy under a free name, none over another.
TEST_F(SavedLevel, WholeLeftoversBecomeCopiesUnderFreeNamesAndHalfOnesGo) {
    const fs::path copy = scratch.path / ".level.png.unsaved";
    const sf::Image older = noise(5, 22);
    const sf::Image newest = noise(6, 22);
    RecoveryCopy written;
    ASSERT_TRUE(writeRecoveryCopy(level.string(), viewOf(older), {}, written, problem)) << problem;
    setModified(copy, 2000000000);
    // Killed after the file was whole but before it took its place, once before the copy
    // was written and once after; and a half one, and names that are none of these.
    ASSERT_TRUE(saveBlueprint((scratch.path / "a.png").string(), newest, saved, problem));
    fs::rename(scratch.path / "a.png", scratch.path / ".level.png.unsaved.saving-Ab3dE6");
    setModified(scratch.path / ".level.png.unsaved.saving-Ab3dE6", 2000000100);
    ASSERT_TRUE(saveBlueprint((scratch.path / "b.png").string(), noise(7, 22), saved, problem));
    fs::rename(scratch.path / "b.png", scratch.path / "level.png.saving-x9Z0aa");
    setModified(scratch.path / "level.png.saving-x9Z0aa", 1900000000);
    writeText(scratch.path / "level.png.saving-Half00", "\x89PNG\r\n\x1a\n");
    const std::set<std::string> strangers = {"level.png.saving-short", "other.png.saving-Ab3dE6",
                                             "level.png.writing-Ab3dE6"};
    for (const std::string& name : strangers) {
        writeText(scratch.path / name, "not ours");
    }
    // One still being written by another editor, which holds its lock: left alone.
    const fs::path live = scratch.path / ".level.png.unsaved.saving-Live00";
    writeText(live, "being written");
    const int fd = open(live.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    tidyUnfinishedSaves(level.string());
    close(fd);
    std::set<std::string> expected = strangers;
    expected.insert({"level.png", ".level.png.unsaved", ".level.png.unsaved-2",
                     ".level.png.unsaved-3", live.filename().string()});
    EXPECT_EQ(everythingUnder(scratch.path), expected);
    EXPECT_TRUE(samePixels(readBack(copy), older));
    EXPECT_TRUE(samePixels(readBack(scratch.path / ".level.png.unsaved-2"), newest));
    std::vector<StrangerAtCopy> none;
    const std::vector<RecoveryCopy> found = findRecoveryCopies(level.string(), none);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, (scratch.path / ".level.png.unsaved-2").string()); // newest first
    EXPECT_EQ(found[2].path, (scratch.path / ".level.png.unsaved-3").string());
    EXPECT_TRUE(none.empty());
}

TEST(FileStamp, NoticesAnotherProgramsWritesAndNotAMereRead) {
    ScratchFolder scratch("blueprint-save");
    ASSERT_FALSE(scratch.path.empty());
    const fs::path level = scratch.path / "level.png";
    const fs::path link = scratch.path / "link.png";
    fs::create_symlink("level.png", link);
    struct Case {
        const char* what;
        bool changes;
        void (*act)(const fs::path& level);
    };
    const Case cases[] = {
        {"read and looked at", false,
         [](const fs::path& file) {
             readBack(file);
             struct stat ignored;
             stat(file.c_str(), &ignored);
         }},
        {"written in place, longer", true,
         [](const fs::path& file) { std::ofstream(file, std::ios::app) << "more"; }},
        {"written in place, the same size", true,
         [](const fs::path& file) {
             // Past the tick of the clock the file system stamps files with.
             std::this_thread::sleep_for(std::chrono::milliseconds(30));
             const int fd = open(file.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(pwrite(fd, "x", 1, 40), 1);
             close(fd);
         }},
        {"renamed over by a copy of the same size and time", true,
         [](const fs::path& file) {
             const fs::path other = file.parent_path() / "paint-program-save";
             fs::copy_file(file, other);
             struct stat status;
             ASSERT_EQ(stat(file.c_str(), &status), 0);
             const timespec times[2] = {status.st_atim, status.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
             fs::rename(other, file);
         }},
        {"removed", true, [](const fs::path& file) { fs::remove(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileStamp saved;
        std::string problem;
        ASSERT_TRUE(saveBlueprint(level.string(), paintedElsewhere(), saved, problem)) << problem;
        ASSERT_TRUE(saved.exists);
        EXPECT_TRUE(sameStamp(saved, stampOf(link.string())));
        c.act(level);
        EXPECT_EQ(!sameStamp(saved, stampOf(level.string())), c.changes);
        EXPECT_EQ(!sameStamp(saved, stampOf(link.string())), c.changes);
    }
    EXPECT_TRUE(sameStamp(stampOf(level.string()), stampOf((scratch.path / "none").string())));
}

TEST(RecoveryCopy, LiesHiddenBesideTheFileWhateverItsNameAndGoesWhenRemoved) {
    ScratchFolder scratch("blueprint-save");
    ASSERT_FALSE(scratch.path.empty());
    fs::create_directory(scratch.path / "real");
    fs::create_symlink("real/level.png", scratch.path / "link.png");
    struct Case {
        std::string file;
        std::string copy;
    };
    const Case cases[] = {
        {"my level.png", ".my level.png.unsaved"},
        {".hidden.png", "..hidden.png.unsaved"},
        {"niveau d'été ☃.png", ".niveau d'été ☃.png.unsaved"},
        {"no extension", ".no extension.unsaved"},
        {"link.png", "real/.level.png.unsaved"}, // beside what a save writes, not the link
    };
    EXPECT_EQ(recoveryCopyName("level.png"), ".level.png.unsaved");
    EXPECT_EQ(numberedCopyName(".level.png.unsaved", 1), ".level.png.unsaved");
    EXPECT_EQ(numberedCopyName(".level.png.unsaved", 2), ".level.png.unsaved-2");
    EXPECT_EQ(numberedCopyName("level.png", 12), "level-12.png");
    const sf::Image picture = paintedElsewhere();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = linkDestination((scratch.path / c.file).string());
        const fs::path copy = scratch.path / c.copy;
        EXPECT_EQ(recoveryCopyName((scratch.path / c.file).string()), copy.string());
        std::vector<StrangerAtCopy> strangers;
        EXPECT_TRUE(findRecoveryCopies(file, strangers).empty());
        const std::set<std::string> before = everythingUnder(scratch.path);
        std::string problem;
        RecoveryCopy written;
        ASSERT_TRUE(writeRecoveryCopy(file, viewOf(picture), {}, written, problem)) << problem;
        EXPECT_EQ(written.path, copy.string());
        EXPECT_TRUE(samePixels(readBack(copy), picture));
        std::set<std::string> with = before;
        with.insert(c.copy);
        EXPECT_EQ(everythingUnder(scratch.path), with);
        const std::vector<RecoveryCopy> found = findRecoveryCopies(file, strangers);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].path, copy.string());
        EXPECT_FALSE(found[0].olderThanFile);
        EXPECT_TRUE(removeOwnCopy(written, problem)) << problem;
        EXPECT_TRUE(removeOwnCopy(written, problem)) << problem;
        EXPECT_TRUE(findRecoveryCopies(file, strangers).empty());
        EXPECT_TRUE(strangers.empty());
        EXPECT_EQ(everythingUnder(scratch.path), before);
    }
}

TEST_F(SavedLevel, RecoveryCopyIsFoundWhenOlderThanTheFileAndSaidToBeAndIsAsPrivateAsTheFile) {
    ASSERT_EQ(chmod(level.c_str(), 0600), 0);
    RecoveryCopy written;
    ASSERT_TRUE(writeRecoveryCopy(level.string(), viewOf(noise(4, 22)), {}, written, problem))
        << problem;
    struct stat status;
    ASSERT_EQ(stat((scratch.path / ".level.png.unsaved").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    setModified(scratch.path / ".level.png.unsaved", 1500000000);
    std::vector<StrangerAtCopy> strangers;
    const std::vector<RecoveryCopy> found = findRecoveryCopies(level.string(), strangers);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].olderThanFile);
}

// Whatever is at a copy's name that this editor did not write is passed over, and written
// neither through nor over: the copy takes the next free name, and a copy replaces only the
// very file it wrote before.
struct PlantedCase {
    const char* name;
    std::function<void(const fs::path& at, const fs::path& outside)> plant;
    const char* said; // how the finder calls it; "" for a regular file, which is a copy
};

class PlantedAtCopyName : public SavedLevel, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedAtCopyName, IsLeftAloneAndTheCopyTakesAnotherName) {
    const PlantedCase& c = GetParam();
    const fs::path at = scratch.path / ".level.png.unsaved";
    const fs::path outside = scratch.path / "outside";
    fs::create_directories(outside / "folder");
    writeText(outside / "notes.txt", "the maker's notes");
    c.plant(at, outside);
    const std::set<std::string> before = everythingUnder(scratch.path);
    const Bytes plantedBytes = fs::is_regular_file(at) ? bytesOf(at) : Bytes{};

    RecoveryCopy mine;
    ASSERT_TRUE(writeRecoveryCopy(level.string(), viewOf(noise(5, 22)), {}, mine, problem))
        << problem;
    EXPECT_EQ(mine.path, (scratch.path / ".level.png.unsaved-2").string());
    // Written again, it replaces its own file and nothing else.
    ASSERT_TRUE(writeRecoveryCopy(level.string(), viewOf(noise(6, 22)), mine, mine, problem))
        << problem;
    EXPECT_EQ(mine.path, (scratch.path / ".level.png.unsaved-2").string());
    EXPECT_TRUE(samePixels(readBack(mine.path), noise(6, 22)));
    std::set<std::string> expected = before;
    expected.insert(".level.png.unsaved-2");
    EXPECT_EQ(everythingUnder(scratch.path), expected);
    const Bytes notes = bytesOf(outside / "notes.txt");
    EXPECT_EQ(std::string(notes.begin(), notes.end()), "the maker's notes");
    EXPECT_TRUE(fs::is_empty(outside / "folder"));
    if (!plantedBytes.empty()) {
        EXPECT_EQ(bytesOf(at), plantedBytes);
    }

    std::vector<StrangerAtCopy> strangers;
    const std::vector<RecoveryCopy> found = findRecoveryCopies(level.string(), strangers);
    if (*c.said == '\0') {
        EXPECT_EQ(found.size(), 2u);
        EXPECT_TRUE(strangers.empty());
    } else {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].path, mine.path);
        ASSERT_EQ(strangers.size(), 1u);
        EXPECT_EQ(strangers[0].path, at.string());
        EXPECT_EQ(strangers[0].what, c.said);
    }
    // Removing this editor's copy, or the planted name taken for one, touches only its own.
    RecoveryCopy planted = mine;
    planted.path = at.string();
    EXPECT_TRUE(removeOwnCopy(planted, problem));
    EXPECT_TRUE(fs::symlink_status(at).type() != fs::file_type::not_found);
    EXPECT_TRUE(removeOwnCopy(mine, problem)) << problem;
    EXPECT_EQ(everythingUnder(scratch.path), before);
    tidyUnfinishedSaves(level.string());
    EXPECT_EQ(everythingUnder(scratch.path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedAtCopyName,
    ::testing::Values(
        PlantedCase{"LinkToAFileOutside",
                    [](const fs::path& at, const fs::path& outside) {
                        fs::create_symlink(outside / "notes.txt", at);
                    },
                    "a symbolic link"},
        PlantedCase{"LinkToAFolder",
                    [](const fs::path& at, const fs::path& outside) {
                        fs::create_directory_symlink(outside / "folder", at);
                    },
                    "a symbolic link"},
        PlantedCase{"Fifo", [](const fs::path& at, const fs::path&) { mkfifo(at.c_str(), 0600); },
                    "a named pipe"},
        PlantedCase{"Folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); },
                    "a folder"},
        PlantedCase{"AnotherEditorsCopy",
                    [](const fs::path& at, const fs::path&) {
                        RecoveryCopy theirs;
                        std::string problem;
                        ASSERT_TRUE(writeRecoveryCopy(at.parent_path() / "level.png",
                                                      viewOf(noise(3, 22)), {}, theirs, problem));
                        ASSERT_EQ(theirs.path, at.string());
                    },
                    ""}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// A copy whose own file was replaced by another program is no longer this editor's: the next
// copy goes elsewhere and the replacement stays.
TEST_F(SavedLevel, ACopyReplacedBehindTheEditorsBackIsNoLongerItsOwn) {
    RecoveryCopy mine;
    ASSERT_TRUE(writeRecoveryCopy(level.string(), viewOf(noise(5, 22)), {}, mine, problem))
        << problem;
    const fs::path replacement = scratch.path / "replacement";
    writeText(replacement, "someone else's");
    fs::rename(replacement, mine.path);
    RecoveryCopy again;
    ASSERT_TRUE(writeRecoveryCopy(level.string(), viewOf(noise(6, 22)), mine, again, problem))
        << problem;
    EXPECT_EQ(again.path, (scratch.path / ".level.png.unsaved-2").string());
    EXPECT_TRUE(removeOwnCopy(mine, problem));
    EXPECT_TRUE(fs::exists(mine.path));
}

TEST(RecoveryCopy, AVanishedFolderIsSaidAndLeavesNothing) {
    ScratchFolder scratch("blueprint-save");
    ASSERT_FALSE(scratch.path.empty());
    RecoveryCopy written;
    std::string problem;
    EXPECT_FALSE(writeRecoveryCopy((scratch.path / "gone" / "level.png").string(),
                                   viewOf(noise(4, 22)), {}, written, problem));
    EXPECT_EQ(problem, "no such folder");
    EXPECT_TRUE(everythingUnder(scratch.path).empty());
}

} // namespace
