// The game started on awkward and hostile files: a blueprint that is missing, empty, not a
// picture, damaged, cut short, enormous, not a file at all, or a good PNG in an unusual
// layout, and a damaged picture in assets/. Each game shows its title screen, plays for a
// few seconds with keys held and closes with exit code 0; a refused file is named on
// standard error with what is wrong with it.
#include "scenario.h"
#include "support/png_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string blueprint = "level editor/blueprint.png";

Bytes readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool writeBytes(const fs::path& path, const Bytes& bytes, std::string& why) {
    std::error_code ignored;
    fs::remove(path, ignored);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        why = "cannot write " + path.string();
        return false;
    }
    return true;
}

// The shipped blueprint, as its bytes, changed by `change` and written back.
Arrangement changedShipped(Bytes (*change)(const Bytes&)) {
    return [change](const std::string& folder, std::string& why) {
        const fs::path path = fs::path(folder) / blueprint;
        return writeBytes(path, change(readBytes(path)), why);
    };
}

Arrangement bytesAsBlueprint(Bytes bytes) {
    return [bytes](const std::string& folder, std::string& why) {
        return writeBytes(fs::path(folder) / blueprint, bytes, why);
    };
}

// A blueprint written by libpng in the given layout, one row of tiles at a time:
// `pixel(column, row)` gives each sample of the pixel as stored (palette: the index).
Arrangement pngAsBlueprint(PngLayout layout, std::vector<png_color> palette,
                           std::vector<unsigned> (*pixel)(unsigned column, unsigned row)) {
    return [layout, palette, pixel](const std::string& folder, std::string& why) {
        PngContents contents;
        contents.layout = layout;
        contents.palette = palette;
        const int channels = channelsOf(layout.colourType);
        const std::size_t sampleBytes = layout.bitDepth == 16 ? 2 : 1;
        for (unsigned row = 0; row < layout.height; ++row) {
            Bytes bytes(layout.width * channels * sampleBytes);
            for (unsigned column = 0; column < layout.width; ++column) {
                const std::vector<unsigned> samples = pixel(column, row);
                for (int c = 0; c < channels; ++c) {
                    const std::size_t at = (column * channels + c) * sampleBytes;
                    if (sampleBytes == 2) {
                        bytes[at] = static_cast<unsigned char>(samples[c] >> 8);
                        bytes[at + 1] = static_cast<unsigned char>(samples[c]);
                    } else {
                        bytes[at] = static_cast<unsigned char>(samples[c]);
                    }
                }
            }
            contents.rows.push_back(std::move(bytes));
        }
        const Bytes png = writePng(contents);
        return !png.empty() && writeBytes(fs::path(folder) / blueprint, png, why);
    };
}

// A floor along the bottom row and the start in column 7 above it, in RGB samples of the
// given full scale (255 or 65535).
template <unsigned full> std::vector<unsigned> roomPixel(unsigned column, unsigned row) {
    if (row == 21) {
        return {0, 0, 0};
    }
    if (row == 20 && column == 7) {
        return {0, 0, full};
    }
    return {full, full, full};
}

// The same room in a palette: 0 white, 1 black, 2 blue.
std::vector<unsigned> roomIndex(unsigned column, unsigned row) {
    if (row == 21) {
        return {1};
    }
    return {row == 20 && column == 7 ? 2u : 0u};
}

// The same floor in grey (no start: grey has no blue).
std::vector<unsigned> roomGrey(unsigned, unsigned row) {
    return {row == 21 ? 0u : 255u};
}

// The offset of the first IDAT chunk's data in a PNG.
std::size_t imageDataStart(const Bytes& png) {
    return firstChunk(chunksOf(png), "IDAT").dataStart();
}

Bytes cutInHalf(const Bytes& png) {
    return cut(png, png.size() / 2);
}
Bytes cutStream(const Bytes& png) {
    const Bytes stream = imageData(png);
    return withImageData(png, cut(stream, stream.size() / 2));
}
Bytes flipOneBit(const Bytes& png) {
    return flipBit(png, imageDataStart(png) + 20, 3);
}

struct AwkwardCase {
    const char* name;
    Arrangement arrange;
    std::string said; // what standard error must say about the file ("" for a good file)
};

void PrintTo(const AwkwardCase& c, std::ostream* out) {
    *out << c.name;
}

class AwkwardFile : public ::testing::TestWithParam<AwkwardCase> {
  protected:
    GameProcess game;
};

TEST_P(AwkwardFile, TitleThenPlayThenACleanClose) {
    const AwkwardCase& c = GetParam();
    ASSERT_TRUE(game.start({}, c.arrange));
    ASSERT_TRUE(game.findWindow(Millis(20000)));
    ASSERT_TRUE(game.waitForFirstFrame(Millis(20000)));
    ASSERT_TRUE(game.focus());
    Art art;
    std::string error;
    ASSERT_TRUE(art.load(game.folder(), error)) << error;
    ASSERT_TRUE(game.waitForScreen("the title screen", titleScreen(art)));

    ASSERT_TRUE(game.pressUntil("space", "play", absent(titleScreen(art))));
    ASSERT_TRUE(game.keyDown("d"));
    ASSERT_TRUE(game.keyDown("w"));
    std::this_thread::sleep_for(Millis(2000));
    ASSERT_TRUE(game.keyUp("w"));
    ASSERT_TRUE(game.keyUp("d"));
    ASSERT_TRUE(game.running()) << "the game ended while playing";

    game.requestClose();
    int exitCode = -1;
    ASSERT_TRUE(game.waitForExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    const std::string errors = game.errors();
    if (!c.said.empty()) {
        EXPECT_NE(errors.find(c.said), std::string::npos) << "standard error said:\n" << errors;
    }
}

png_color rgb(int r, int g, int b) {
    return png_color{static_cast<png_byte>(r), static_cast<png_byte>(g), static_cast<png_byte>(b)};
}

const std::vector<png_color> roomPalette = {rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 255)};

std::vector<AwkwardCase> cases() {
    std::mt19937 random(7);
    Bytes noise(4096);
    for (unsigned char& b : noise) {
        b = static_cast<unsigned char>(random());
    }
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01};
    jpeg.resize(534, 0x55);
    Bytes bmp = {'B', 'M', 0x3E, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0};
    bmp.resize(62, 0);
    const auto plainLayout = [](int type, int depth, unsigned width, unsigned height) {
        return plain("blueprint", type, depth, width, height);
    };
    return {
        {"Missing",
         [](const std::string& folder, std::string&) {
             return fs::remove(fs::path(folder) / blueprint);
         },
         "\"level editor/blueprint.png\": no such file"},
        {"Empty", bytesAsBlueprint({}), "empty file"},
        {"RandomBytes", bytesAsBlueprint(noise), "not a PNG"},
        {"CutShort", changedShipped(cutInHalf), "cut short"},
        {"CutCompressedStream", changedShipped(cutStream), "damaged"},
        {"FlippedBit", changedShipped(flipOneBit), "damaged"},
        {"JpegNamedPng", bytesAsBlueprint(jpeg), "JPEG"},
        {"BmpNamedPng", bytesAsBlueprint(bmp), "BMP"},
        {"HugeDeclaredSize", bytesAsBlueprint(headerOnlyPng(100000, 100000)), "too large"},
        {"HugeDeclaredWidth", bytesAsBlueprint(headerOnlyPng(4000000, 22)), "too large"},
        {"Directory",
         [](const std::string& folder, std::string&) {
             const fs::path path = fs::path(folder) / blueprint;
             return fs::remove(path) && fs::create_directory(path);
         },
         "not a regular file"},
        {"Fifo",
         [](const std::string& folder, std::string&) {
             const fs::path path = fs::path(folder) / blueprint;
             return fs::remove(path) && mkfifo(path.c_str(), 0600) == 0;
         },
         "not a regular file"},
        {"OnePixel", pngAsBlueprint(plainLayout(PNG_COLOR_TYPE_RGB, 8, 1, 1), {}, roomPixel<255>),
         ""},
        {"OneRow", pngAsBlueprint(plainLayout(PNG_COLOR_TYPE_RGB, 8, 40, 1), {}, roomPixel<255>),
         ""},
        {"OneColumn", pngAsBlueprint(plainLayout(PNG_COLOR_TYPE_RGB, 8, 1, 22), {}, roomPixel<255>),
         ""},
        {"MillionColumns",
         pngAsBlueprint(plainLayout(PNG_COLOR_TYPE_RGB, 8, 1000000, 22), {}, roomPixel<255>), ""},
        {"Grey", pngAsBlueprint(plainLayout(PNG_COLOR_TYPE_GRAY, 8, 40, 22), {}, roomGrey), ""},
        {"Palette",
         pngAsBlueprint(plainLayout(PNG_COLOR_TYPE_PALETTE, 8, 40, 22), roomPalette, roomIndex),
         ""},
        {"SixteenBit",
         pngAsBlueprint(plainLayout(PNG_COLOR_TYPE_RGB, 16, 40, 22), {}, roomPixel<65535>), ""},
        {"DamagedAssetPicture",
         [](const std::string& folder, std::string& why) {
             const fs::path path = fs::path(folder) / "assets" / "jump beam 3.png";
             return writeBytes(path, flipOneBit(readBytes(path)), why);
         },
         "\"assets/jump beam 3.png\": damaged"},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, AwkwardFile, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<AwkwardCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// The game's exit code and standard error when started with the given DISPLAY (null:
// unset), in the source tree; it must end by itself within `timeout`.
struct Ended {
    int exitCode = -1;
    std::string errors;
};

Ended runWithDisplay(const char* display, Millis timeout) {
    Ended ended;
    GameProcess game;
    const std::string variable = display == nullptr ? "DISPLAY" : std::string("DISPLAY=") + display;
    if (game.startProgram(KELVANE_GAME_BINARY, {variable}, {}, KELVANE_SOURCE_DIR) &&
        game.waitForExit(ended.exitCode, timeout)) {
        ended.errors = game.errors();
    }
    return ended;
}

TEST(NoDisplay, TheGameSaysSoInOneLineAndExitsWithOne) {
    // No DISPLAY at all, and a display no server answers.
    for (const char* display : {static_cast<const char*>(nullptr), ":93"}) {
        const Ended ended = runWithDisplay(display, Millis(5000));
        const std::string which = display == nullptr ? "DISPLAY unset" : display;
        EXPECT_EQ(ended.exitCode, 1) << which;
        EXPECT_NE(ended.errors.find("cannot open the display"), std::string::npos)
            << which << ": " << ended.errors;
        EXPECT_EQ(std::count(ended.errors.begin(), ended.errors.end(), '\n'), 1)
            << which << ": " << ended.errors;
    }
}

} // namespace
