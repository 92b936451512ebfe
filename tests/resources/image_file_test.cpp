// The picture reader: good PNGs of every layout give exactly SFML's pixels, and damaged,
// foreign, oversized or non-file inputs are refused with an empty image and a clear reason.
// Every picture is made here with libpng's writer or by hand, in a scratch folder.
#include "resources/image_file.h"
#include "support/png_bytes.h"
#include "support/scratch_folder.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <png.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

class ImageFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(scratch.path.empty()) << "no scratch folder"; }

    std::string pathOf(const std::string& name) const { return (scratch.path / name).string(); }

    std::string write(const std::string& name, const Bytes& bytes) const {
        const std::string path = pathOf(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << path;
        return path;
    }

    ScratchFolder scratch{"kelvane-image"};
};

// ---- Reading ----

// readPngFile with a watchdog: a reader stuck on a FIFO is released by a writer that comes and
// goes, so a regression fails the test instead of hanging it.
bool readWithin(const std::string& path, sf::Image& image, std::string& problem) {
    auto pending =
        std::async(std::launch::async, [&] { return readPngFile(path, image, problem); });
    if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "still reading " << path << " after 5 seconds";
        const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            close(writer);
        }
    }
    return pending.get();
}

// A picture that a failed read must throw away.
sf::Image stalePicture() {
    sf::Image image;
    image.create(3, 2, sf::Color::Red);
    return image;
}

std::string describePixel(const sf::Image& image, unsigned x, unsigned y) {
    const sf::Color c = image.getPixel(x, y);
    std::ostringstream out;
    out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
    return out.str();
}

void expectSamePixels(const sf::Image& want, const sf::Image& got) {
    ASSERT_EQ(got.getSize(), want.getSize());
    const unsigned width = want.getSize().x;
    const std::size_t bytes = std::size_t{width} * want.getSize().y * 4;
    const sf::Uint8* a = want.getPixelsPtr();
    const sf::Uint8* b = got.getPixelsPtr();
    for (std::size_t i = 0; i < bytes; i += 4) {
        if (std::memcmp(a + i, b + i, 4) != 0) {
            const unsigned x = static_cast<unsigned>(i / 4 % width);
            const unsigned y = static_cast<unsigned>(i / 4 / width);
            FAIL() << "pixel (" << x << ", " << y << ") is " << describePixel(got, x, y)
                   << ", SFML reads " << describePixel(want, x, y);
        }
    }
}

// ---- Good pictures ----

std::vector<PngLayout> goodLayouts() {
    const int grey = PNG_COLOR_TYPE_GRAY;
    const int greyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA;
    const int rgb = PNG_COLOR_TYPE_RGB;
    const int rgba = PNG_COLOR_TYPE_RGB_ALPHA;
    const int palette = PNG_COLOR_TYPE_PALETTE;
    std::vector<PngLayout> layouts = {
        plain("RGB", rgb, 8),
        plain("RGBA", rgba, 8),
        plain("grey", grey, 8),
        plain("grey 1-bit", grey, 1),
        plain("grey 2-bit", grey, 2),
        plain("grey 4-bit", grey, 4),
        plain("grey+alpha", greyAlpha, 8),
        plain("RGB 16-bit", rgb, 16),
        plain("RGBA 16-bit", rgba, 16),
        plain("grey 16-bit", grey, 16),
        plain("grey+alpha 16-bit", greyAlpha, 16),
        plain("single pixel", rgb, 8, 1, 1),
        {"palette", palette, 8, false, 37, 23, 200, 0, false, false},
        {"palette with a tRNS shorter than it", palette, 8, false, 37, 23, 200, 77, false, false},
        {"palette 1-bit with tRNS", palette, 1, false, 37, 23, 2, 1, false, false},
        {"palette 2-bit", palette, 2, false, 37, 23, 4, 0, false, false},
        {"palette 4-bit with tRNS", palette, 4, false, 37, 23, 16, 16, false, false},
        {"grey key colour", grey, 8, false, 37, 23, 0, 0, true, false},
        {"grey 2-bit key colour", grey, 2, false, 37, 23, 0, 0, true, false},
        {"grey 16-bit key colour", grey, 16, false, 37, 23, 0, 0, true, false},
        {"RGB key colour", rgb, 8, false, 37, 23, 0, 0, true, false},
        {"RGB 16-bit key colour", rgb, 16, false, 37, 23, 0, 0, true, false},
        {"RGB with gamma 1.0 and text", rgb, 8, false, 37, 23, 0, 0, false, true},
        {"palette with gamma 1.0 and text", palette, 8, false, 37, 23, 64, 10, false, true},
        {"RGBA interlaced", rgba, 8, true, 37, 23, 0, 0, false, false},
        {"grey 1-bit interlaced", grey, 1, true, 37, 23, 0, 0, false, false},
        {"grey 16-bit interlaced", grey, 16, true, 37, 23, 0, 0, false, false},
        {"grey+alpha interlaced", greyAlpha, 8, true, 37, 23, 0, 0, false, false},
        {"palette 4-bit interlaced with tRNS", palette, 4, true, 37, 23, 16, 9, false, false},
        {"RGB key colour interlaced", rgb, 8, true, 37, 23, 0, 0, true, false},
        {"RGB 16-bit interlaced with key colour", rgb, 16, true, 9, 1, 0, 0, true, false},
        // Sizes that leave some of the seven passes empty.
        {"interlaced single pixel", rgba, 8, true, 1, 1, 0, 0, false, false},
        {"interlaced 3 x 2", rgb, 8, true, 3, 2, 0, 0, false, false},
        {"interlaced 1 x 9", grey, 8, true, 1, 9, 0, 0, false, false},
    };
    return layouts;
}

TEST_F(ImageFile, EveryLayoutGivesExactlySfmlsPixels) {
    unsigned seed = 1;
    for (const PngLayout& layout : goodLayouts()) {
        SCOPED_TRACE(layout.name);
        const std::string path =
            write("layout " + std::to_string(seed) + ".png", encodePng(layout, seed));
        ++seed;
        sf::Image reference;
        ASSERT_TRUE(reference.loadFromFile(path));

        sf::Image image = stalePicture();
        std::string problem = "stale";
        EXPECT_TRUE(readPngFile(path, image, problem));
        EXPECT_EQ(problem, "");
        expectSamePixels(reference, image);
    }
}

// Independent of SFML: the values follow from the samples written.
TEST_F(ImageFile, SixteenBitSamplesKeepTheirHighByteAndKeysCompareAllSixteenBits) {
    PngContents contents =
        makeContents({"two pixels", PNG_COLOR_TYPE_RGB, 16, false, 2, 1, 0, 0, true, false}, 7);
    const Bytes& row = contents.rows[0];
    const std::string path = write("sixteen.png", writePng(contents));

    sf::Image image;
    std::string problem;
    ASSERT_TRUE(readPngFile(path, image, problem)) << problem;
    ASSERT_EQ(image.getSize(), sf::Vector2u(2, 1));
    for (unsigned x = 0; x < 2; ++x) {
        const sf::Color c = image.getPixel(x, 0);
        EXPECT_EQ(c.r, row[x * 6]);
        EXPECT_EQ(c.g, row[x * 6 + 2]);
        EXPECT_EQ(c.b, row[x * 6 + 4]);
    }
    // The first pixel is the key; the second differs from it in one low bit only.
    EXPECT_EQ(image.getPixel(0, 0).a, 0);
    EXPECT_EQ(image.getPixel(1, 0).a, 255);
}

// The widest level reads whole, which also needs libpng's own default limit (a million
// columns) lifted.
TEST_F(ImageFile, WidestPictureIsReadWhole) {
    // Black at 1 bit a pixel keeps the file small; the last pixel is white, so the whole row
    // must have arrived.
    PngContents contents;
    contents.layout = plain("widest", PNG_COLOR_TYPE_GRAY, 1, maxPictureWidth, 1);
    contents.rows.assign(1, Bytes((maxPictureWidth + 7) / 8, 0));
    contents.rows[0].back() = static_cast<unsigned char>(0x80 >> ((maxPictureWidth - 1) % 8));
    const std::string path = write("widest.png", writePng(contents));

    sf::Image image;
    std::string problem;
    ASSERT_TRUE(readPngFile(path, image, problem)) << problem;
    ASSERT_EQ(image.getSize(), sf::Vector2u(maxPictureWidth, 1));
    EXPECT_EQ(image.getPixel(0, 0), sf::Color::Black);
    EXPECT_EQ(image.getPixel(maxPictureWidth - 2, 0), sf::Color::Black);
    EXPECT_EQ(image.getPixel(maxPictureWidth - 1, 0), sf::Color::White);
}

// A header exactly at a limit passes the size checks and is refused only later, for its token
// image data; one pixel more is refused as too large (see the refusals).
TEST_F(ImageFile, HeadersAtTheLimitsPassTheSizeChecks) {
    const std::uint32_t fullWidth = 65536;
    const struct {
        std::uint32_t width;
        std::uint32_t height;
    } sizes[] = {
        {maxPictureWidth, 1},
        {1, maxPictureHeight},
        {fullWidth, static_cast<std::uint32_t>(maxPicturePixels / fullWidth)},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const Bytes png = headerOnlyPng(size.width, size.height);
        sf::Image image = stalePicture();
        std::string problem;
        EXPECT_FALSE(decodePng(png.data(), png.size(), image, problem));
        EXPECT_EQ(image.getSize(), sf::Vector2u(0, 0));
        EXPECT_EQ(problem.find("too large"), std::string::npos) << problem;
        EXPECT_NE(problem.find("image data"), std::string::npos) << problem;

        // The header alone is all it takes to pass.
        unsigned width = 0;
        unsigned height = 0;
        EXPECT_TRUE(readPngHeader(write("limit.png", png), width, height, problem)) << problem;
        EXPECT_EQ(width, size.width);
        EXPECT_EQ(height, size.height);
    }
}

// ---- Refusals ----

// A palette picture whose pixels use indices up to 2^depth - 1 but whose palette is shorter.
Bytes indexPastPalette(int depth) {
    const int indices = 1 << depth;
    PngContents contents = makeContents(
        {"short palette", PNG_COLOR_TYPE_PALETTE, depth, false, 9, 5, indices, 0, false, false}, 3);
    std::fill(contents.rows.back().begin(), contents.rows.back().end(), 0xFF);
    contents.palette.resize(static_cast<std::size_t>(indices / 2));
    return writePng(contents);
}

// An opaque palette picture given a tRNS chunk with more entries than the palette has.
Bytes tRNSLongerThanPalette() {
    Bytes png =
        encodePng({"four colours", PNG_COLOR_TYPE_PALETTE, 8, false, 9, 5, 4, 0, false, false});
    const ChunkSpan plte = firstChunk(chunksOf(png), "PLTE");
    const Bytes trns = chunk("tRNS", Bytes(5, 0));
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(plte.start + 12 + plte.length),
               trns.begin(), trns.end());
    return png;
}

// The same image data as stream with some zero bytes more than the picture needs.
Bytes withExtraData(const Bytes& stream, std::size_t rawSize) {
    Bytes raw(rawSize + 300, 0);
    uLongf unpacked = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &unpacked, stream.data(), stream.size()), Z_OK);
    EXPECT_EQ(unpacked, rawSize);
    Bytes packed(compressBound(raw.size()));
    uLongf packedSize = packed.size();
    EXPECT_EQ(compress(packed.data(), &packedSize, raw.data(), raw.size()), Z_OK);
    packed.resize(packedSize);
    return packed;
}

struct Refusal {
    std::string name;
    std::string path;
    std::string word; // a word the problem must contain
    Bytes bytes;      // without a path: the contents of a file made for the case, which is
                      // also decoded from memory
};

TEST_F(ImageFile, RefusalsLeaveAnEmptyImageAndSayWhy) {
    PngLayout baseLayout{"base", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 64, 64, 0, 0, false, true};
    const Bytes good = encodePng(baseLayout);
    const std::vector<ChunkSpan> chunks = chunksOf(good);
    const ChunkSpan& ihdr = firstChunk(chunks, "IHDR");
    const ChunkSpan& idat = firstChunk(chunks, "IDAT");
    const ChunkSpan& text = firstChunk(chunks, "tEXt");
    const Bytes stream = imageData(good);
    ASSERT_GT(stream.size(), 1000u);

    sf::Image sample;
    sample.create(4, 4, sf::Color(10, 20, 30));
    ASSERT_TRUE(sample.saveToFile(pathOf("photo.jpg")));
    ASSERT_TRUE(sample.saveToFile(pathOf("bitmap.bmp")));
    ASSERT_TRUE(sample.saveToFile(pathOf("targa.tga")));
    ASSERT_EQ(mkfifo(pathOf("fifo.png").c_str(), 0600), 0);
    fs::create_directory(pathOf("folder.png"));

    std::mt19937 random(99);
    Bytes noise(1000);
    for (unsigned char& byte : noise) {
        byte = static_cast<unsigned char>(random());
    }
    noise[0] = 0x00;
    const std::string html = "<!DOCTYPE html>\n<html><body>Not Found</body></html>\n";
    // Signature bytes as a text-mode copy leaves them: CR LF turned into LF.
    Bytes textMode = good;
    textMode.erase(textMode.begin() + 4);
    Bytes badDeflateCheck = stream;
    badDeflateCheck[stream.size() - 1] ^= 0xFF;
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0};

    std::vector<Refusal> cases = {
        {"missing file", pathOf("missing.png"), "no such file", {}},
        {"file under a file", pathOf("photo.jpg") + "/child.png", "no such file", {}},
        {"empty file", "", "empty", {}},
        {"directory", pathOf("folder.png"), "not a regular file (it is a folder)", {}},
        {"FIFO", pathOf("fifo.png"), "not a regular file (it is a pipe)", {}},
        {"random bytes", "", "not a PNG", noise},
        {"JPEG", pathOf("photo.jpg"), "JPEG", {}},
        {"BMP", pathOf("bitmap.bmp"), "BMP", {}},
        {"TGA", pathOf("targa.tga"), "TGA", {}},
        {"GIF", "", "GIF", gif},
        {"web page", "", "text", Bytes(html.begin(), html.end())},
        {"signature after a text-mode copy", "", "signature", textMode},
        {"cut inside the signature", "", "cut short", cut(good, 4)},
        {"cut after the signature", "", "cut short", cut(good, 8)},
        {"cut inside IHDR", "", "cut short", cut(good, 20)},
        {"cut after IHDR", "", "cut short", cut(good, ihdr.start + 25)},
        {"cut inside IDAT", "", "cut short", cut(good, idat.dataStart() + idat.length / 2)},
        {"cut before IEND", "", "cut short", cut(good, good.size() - 12)},
        {"cut inside IEND's CRC", "", "cut short", cut(good, good.size() - 1)},
        {"bit flipped in IDAT", "", "CRC", flipBit(good, idat.dataStart() + idat.length / 2, 3)},
        {"bit flipped in IHDR", "", "CRC", flipBit(good, ihdr.dataStart() + 9)},
        {"bit flipped in a text chunk", "", "CRC", flipBit(good, text.dataStart() + 2)},
        {"compressed stream cut, CRCs right", "", "image data",
         withImageData(good, cut(stream, stream.size() / 2))},
        {"compressed stream's own checksum wrong, CRCs right", "", "damaged",
         withImageData(good, badDeflateCheck)},
        {"more image data than the picture holds", "", "image data",
         withImageData(good,
                       withExtraData(stream, baseLayout.height * (1 + baseLayout.width * 4)))},
        {"palette index past an 8-bit palette", "", "palette", indexPastPalette(8)},
        {"palette index past a 2-bit palette", "", "palette", indexPastPalette(2)},
        {"tRNS longer than the palette", "", "tRNS", tRNSLongerThanPalette()},
        {"100000 x 100000", "", "100000 x 100000", headerOnlyPng(100000, 100000)},
        {"one pixel more than allowed", "", "too large",
         headerOnlyPng(65536, static_cast<std::uint32_t>(maxPicturePixels / 65536 + 1))},
        {"one column too wide", "", "wide", headerOnlyPng(maxPictureWidth + 1, 1)},
        {"one row too high", "", "high", headerOnlyPng(1, maxPictureHeight + 1)},
    };
    if (fs::exists("/dev/null")) {
        cases.push_back({"device", "/dev/null", "device", {}});
    }

    // What only the pixels or the chunks after the header show: the header read lets these by.
    const std::set<std::string> pastTheHeader = {
        "cut after IHDR",
        "cut inside IDAT",
        "cut before IEND",
        "cut inside IEND's CRC",
        "bit flipped in IDAT",
        "bit flipped in a text chunk",
        "compressed stream cut, CRCs right",
        "compressed stream's own checksum wrong, CRCs right",
        "more image data than the picture holds",
        "palette index past an 8-bit palette",
        "palette index past a 2-bit palette",
        "tRNS longer than the palette",
    };
    int index = 0;
    for (Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        const bool fromBytes = refusal.path.empty();
        if (fromBytes) {
            refusal.path = write("case " + std::to_string(index++) + ".png", refusal.bytes);
        }
        sf::Image image = stalePicture();
        std::string problem = "stale";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(readWithin(refusal.path, image, problem));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(image.getSize(), sf::Vector2u(0, 0));
        EXPECT_NE(problem.find(refusal.word), std::string::npos) << problem;

        // The header read refuses what the full read does before the pixels, in its words.
        unsigned width = 0;
        unsigned height = 0;
        std::string headerProblem = "stale";
        const long decodesBefore = picturesDecoded.load();
        if (pastTheHeader.count(refusal.name) != 0) {
            EXPECT_TRUE(readPngHeader(refusal.path, width, height, headerProblem)) << headerProblem;
            EXPECT_GT(width * height, 0u);
        } else {
            EXPECT_FALSE(readPngHeader(refusal.path, width, height, headerProblem));
            EXPECT_EQ(headerProblem, problem);
        }
        EXPECT_EQ(picturesDecoded.load(), decodesBefore);

        if (fromBytes) {
            sf::Image fromMemory = stalePicture();
            std::string memoryProblem;
            EXPECT_FALSE(
                decodePng(refusal.bytes.data(), refusal.bytes.size(), fromMemory, memoryProblem));
            EXPECT_EQ(fromMemory.getSize(), sf::Vector2u(0, 0));
            EXPECT_EQ(memoryProblem, problem);
        }
    }
}

// A file too large to read is refused by its size, before a byte of it is read: a sparse file
// past the cap costs no disk. A full read counts one decode; the header read none.
TEST_F(ImageFile, TheHeaderReadKnowsTheFileCapAndAFullReadIsOneDecode) {
    const Bytes good =
        encodePng({"small", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 4, 3, 0, 0, false, false});
    const std::string path = write("padded.png", good);
    const long before = picturesDecoded.load();
    RgbaPixels pixels;
    std::string problem;
    ASSERT_TRUE(readPngPixels(path, pixels, problem)) << problem;
    EXPECT_EQ(picturesDecoded.load(), before + 1);

    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(maxPictureFileBytes + 1)), 0);
    unsigned width = 0;
    unsigned height = 0;
    std::string headerProblem;
    EXPECT_FALSE(readPngHeader(path, width, height, headerProblem));
    EXPECT_FALSE(readPngPixels(path, pixels, problem));
    EXPECT_NE(headerProblem.find("too large (a file of"), std::string::npos) << headerProblem;
    EXPECT_EQ(headerProblem, problem);
    EXPECT_EQ(picturesDecoded.load(), before + 1);
}

// Every byte of a PNG is covered by its signature or a chunk's CRC, so no single flipped bit
// and no cut may give a picture.
TEST_F(ImageFile, NoSingleBitFlipOrCutGoesUnnoticed) {
    const Bytes good =
        encodePng({"small", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 4, 3, 0, 0, false, true});
    ASSERT_FALSE(good.empty());
    sf::Image image;
    std::string problem;
    ASSERT_TRUE(decodePng(good.data(), good.size(), image, problem)) << problem;

    for (std::size_t at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            const Bytes damaged = flipBit(good, at, bit);
            image = stalePicture();
            EXPECT_FALSE(decodePng(damaged.data(), damaged.size(), image, problem))
                << "byte " << at << " bit " << bit;
            EXPECT_EQ(image.getSize(), sf::Vector2u(0, 0)) << "byte " << at << " bit " << bit;
        }
    }
    for (std::size_t length = 0; length < good.size(); ++length) {
        image = stalePicture();
        EXPECT_FALSE(decodePng(good.data(), length, image, problem)) << length << " bytes";
        EXPECT_EQ(image.getSize(), sf::Vector2u(0, 0)) << length << " bytes";
    }
}

// ---- Reporting ----

// Sends std::cerr to a string for the guard's lifetime.
struct CapturedErrors {
    std::ostringstream text;
    std::streambuf* saved = std::cerr.rdbuf(text.rdbuf());
    ~CapturedErrors() { std::cerr.rdbuf(saved); }
};

TEST_F(ImageFile, LoadPictureReportsAFailureAsOneLineAndASuccessSilently) {
    const std::string missing = pathOf("no such picture.png");
    const std::string good =
        write("good.png", encodePng(plain("good", PNG_COLOR_TYPE_RGB, 8, 5, 4)));
    {
        CapturedErrors errors;
        sf::Image image = stalePicture();
        EXPECT_FALSE(loadPicture(missing, image));
        EXPECT_EQ(image.getSize(), sf::Vector2u(0, 0));
        EXPECT_EQ(errors.text.str(), "kelvane: \"" + missing + "\": no such file\n");
    }
    {
        CapturedErrors errors;
        sf::Image image;
        EXPECT_TRUE(loadPicture(good, image));
        EXPECT_EQ(image.getSize(), sf::Vector2u(5, 4));
        EXPECT_EQ(errors.text.str(), "");
    }
}

} // namespace
