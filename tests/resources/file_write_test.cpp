// The writer of whole files: permissions kept, a link's destination replaced, a pipe with no
// reader refused at once, and a failed write leaving the target as it was and nothing beside
// it; and the preview's mark found again in the PNG it was encoded into.
#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/png_write.h"
#include "support/file_size_limit.h"
#include "support/scratch_places.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string contentsOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(WholeFiles, AReplacedFileKeepsItsPermissionsAndANewOneGetsThoseOfAPlainCreate) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const fs::path kept = places.work / "kept.txt";
    writeText(kept, "old");
    // chmod sets 0640 on the file before it is replaced, so the check below shows that writing
    // keeps the old mode rather than making a fresh one.
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    std::string problem;
    ASSERT_TRUE(writeWholeFile(kept.string(), "new text", problem)) << problem;
    EXPECT_EQ(contentsOf(kept), "new text");
    EXPECT_EQ(modeOf(kept), 0640u);

    // umask returns the previous mask. It is put back before the ASSERT runs, because a failed
    // assertion returns from the test at once and would leave the tighter mask in force for later
    // tests.
    const mode_t mask = umask(027);
    // Under umask 027 a plain create with mode 0666 gives 0666 & ~027 = 0640. That is the mode the
    // new file is expected to have.
    const bool written = writeWholeFile((places.work / "new.txt").string(), "made", problem);
    umask(mask);
    ASSERT_TRUE(written) << problem;
    EXPECT_EQ(modeOf(places.work / "new.txt"), 0640u);
    // The listing would also show any temporary file the writer left behind, so it must hold
    // exactly the two targets.
    EXPECT_EQ(everythingUnder(places.work), (std::set<std::string>{"kept.txt", "new.txt"}));
}

TEST(WholeFiles, ALinkIsFollowedAndItsDestinationReplaced) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    fs::create_directory(places.work / "elsewhere");
    writeText(places.work / "elsewhere" / "real.txt", "old");
    // A chain of two links, the first one relative.
    fs::create_symlink("elsewhere/real.txt", places.work / "middle.txt");
    // The second link is absolute and the first is relative. The relative one resolves against the
    // folder holding middle.txt, so the write must land in elsewhere/real.txt and both links must
    // stay links.
    fs::create_symlink(places.work / "middle.txt", places.work / "link.txt");
    std::string problem;
    ASSERT_TRUE(writeWholeFile((places.work / "link.txt").string(), "new", problem)) << problem;
    EXPECT_TRUE(fs::is_symlink(places.work / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(places.work / "middle.txt"));
    EXPECT_EQ(contentsOf(places.work / "elsewhere" / "real.txt"), "new");
    EXPECT_EQ(everythingUnder(places.work),
              (std::set<std::string>{"elsewhere", "elsewhere/real.txt", "link.txt", "middle.txt"}));
}

TEST(WholeFiles, AFailedWriteLeavesTheTargetAsItWasAndNothingBesideIt) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    const fs::path target = places.work / "run.txt";
    writeText(target, "a run worth keeping\n");
    // The text is 64 KiB, far above either size limit set below, so each write hits the limit
    // partway through.
    const std::string longer(64 * 1024, 'x');
    std::string problem;
    {
        // The limit lasts only to the end of this block. It is lifted before the target is read
        // back.
        const FileSizeLimit fullDisk(4096);
        EXPECT_FALSE(writeWholeFile(target.string(), longer, problem));
    }
    EXPECT_EQ(problem, "larger than the system lets a file grow");
    EXPECT_EQ(contentsOf(target), "a run worth keeping\n");

    // Streamed: a write that fails midway, and a file given up, leave no trace either.
    FileInProgress file;
    // beginFile opens a temporary file beside the target and appendToFile adds to that file; the
    // target is replaced only when finishFile succeeds.
    ASSERT_TRUE(beginFile(file, target.string(), ".recording-", problem)) << problem;
    EXPECT_TRUE(appendToFile(file, "level \"a.png\"\n", problem)) << problem;
    {
        const FileSizeLimit fullDisk(16);
        EXPECT_FALSE(appendToFile(file, longer, problem));
    }
    // After a failed append the descriptor is already closed and set to -1. Finishing it
    // afterwards must then fail, so a half-written recording never replaces the target.
    EXPECT_EQ(file.fd, -1);
    EXPECT_FALSE(finishFile(file, problem));
    ASSERT_TRUE(beginFile(file, target.string(), ".recording-", problem)) << problem;
    EXPECT_TRUE(appendToFile(file, "level \"a.png\"\n", problem)) << problem;
    // abandonFile drops a started file without touching the target, and the listing checks that
    // its temporary file is gone too.
    abandonFile(file);
    EXPECT_EQ(contentsOf(target), "a run worth keeping\n");
    EXPECT_EQ(everythingUnder(places.work), std::set<std::string>{"run.txt"});

    // Until it is finished the file is beside the target, by a name a player recognises.
    ASSERT_TRUE(beginFile(file, target.string(), ".recording-", problem)) << problem;
    // rfind starting at position 0 finds a match only at the start. So this checks that the
    // temporary name begins with the target's path followed by ".recording-".
    EXPECT_EQ(file.temporary.rfind(target.string() + ".recording-", 0), 0u) << file.temporary;
    EXPECT_TRUE(appendToFile(file, "level \"b.png\"\n", problem)) << problem;
    EXPECT_TRUE(finishFile(file, problem)) << problem;
    EXPECT_EQ(contentsOf(target), "level \"b.png\"\n");
    EXPECT_EQ(everythingUnder(places.work), std::set<std::string>{"run.txt"});
}

TEST(WholeFiles, WhatIsNotARegularFileIsWrittenInPlaceWithItsErrorsSaid) {
    ScratchPlaces places;
    ASSERT_FALSE(places.root.empty());
    std::string problem;
    // The /dev/full check runs only where that device exists.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(writeWholeFile("/dev/full", "anything", problem));
        EXPECT_EQ(problem, "no space left on the disk");
    }
    EXPECT_TRUE(writeWholeFile("/dev/null", "anything", problem)) << problem;
    // A pipe nobody reads would hold the writer for ever; it is refused at once.
    const fs::path pipe = places.work / "pipe.txt";
    // No process opens the FIFO's read end. Writing into it must therefore fail with a message
    // instead of blocking.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(writeWholeFile(pipe.string(), "anything", problem));
    EXPECT_EQ(problem, "nothing reads from it");
    // Passing the work folder itself as the target must be refused.
    EXPECT_FALSE(writeWholeFile(places.work.string(), "anything", problem));
    EXPECT_EQ(problem, "it is a folder");
    // Only the FIFO is left in the folder, so none of the refused writes leaves a temporary file
    // behind.
    EXPECT_EQ(everythingUnder(places.work), std::set<std::string>{"pipe.txt"});
}

TEST(PreviewMark, IsFoundInThePictureItWasEncodedIntoAndNowhereElse) {
    sf::Image picture;
    // Every pixel has alpha 40 except one opaque pixel of another colour. The round trip therefore
    // checks that partial alpha and single-pixel values both survive encoding and decoding.
    picture.create(3, 2, sf::Color(10, 20, 30, 40));
    picture.setPixel(2, 1, sf::Color(250, 0, 5, 255));
    std::string bytes;
    std::string problem;
    ASSERT_TRUE(encodePng(picture, "Software", "Kelvane level preview", bytes, problem)) << problem;
    sf::Image decoded;
    ASSERT_TRUE(decodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          decoded, problem))
        << problem;
    ASSERT_EQ(decoded.getSize(), picture.getSize());
    EXPECT_EQ(decoded.getPixel(2, 1), sf::Color(250, 0, 5, 255));
    EXPECT_EQ(decoded.getPixel(0, 0), sf::Color(10, 20, 30, 40));

    EXPECT_TRUE(pngCarriesText(bytes, "Software", "Kelvane level preview"));
    // The match must be exact on both key and text: a prefix of the text, or the right text under
    // another key, does not count.
    EXPECT_FALSE(pngCarriesText(bytes, "Software", "Kelvane level"));
    EXPECT_FALSE(pngCarriesText(bytes, "Comment", "Kelvane level preview"));
    // Cut before the mark, or with the text only in the pixels' place, it is not found.
    EXPECT_FALSE(pngCarriesText(bytes.substr(0, 40), "Software", "Kelvane level preview"));
    std::string other;
    // This picture's text chunk uses "Comment" as its key and "Software" as its text. The word
    // appearing there as text must not count as the key.
    ASSERT_TRUE(encodePng(picture, "Comment", "Software", other, problem)) << problem;
    EXPECT_FALSE(pngCarriesText(other, "Software", "Kelvane level preview"));
    EXPECT_FALSE(
        pngCarriesText("Software\0Kelvane level preview", "Software", "Kelvane level preview"));
}

} // namespace
