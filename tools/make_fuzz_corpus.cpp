// Writes the blueprint fuzzer's seed pictures into a folder (tests/fuzz/corpus): small good
// blueprints in each PNG layout, and damaged files of the kinds players pass around.
// Usage: make_fuzz_corpus FOLDER. The output is the same on every run.
#include "world/legend.h"
#include "world/level.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 22-row level with every tile: a floor of walls, the start, a block to carry, a track
// that closes on a wall and one that runs to the second-last column, and a goal.
const std::vector<std::string> everyTile = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "..........................RRRRRR.",
    "",
    "",
    "....................GG",
    "..S...B....RRRR#...GGG",
    "##########################.######",
    "",
    "",
    "#################################",
};

// Rows or columns past the end of the text read as an empty tile, so short rows and missing rows
// need no padding.
sf::Color tileAt(const std::vector<std::string>& rows, unsigned column, unsigned row) {
    if (row >= rows.size() || column >= rows[row].size()) {
        return emptyColor;
    }
    return tileColorOf(rows[row][column]);
}

// Starting at 1 keeps the width above zero when every row is empty; for everyTile the widest row
// has 33 characters, giving 33.
unsigned widthOf(const std::vector<std::string>& rows) {
    std::size_t width = 1;
    for (const std::string& row : rows) {
        width = std::max(width, row.size());
    }
    return static_cast<unsigned>(width);
}

// One picture to write with libpng: its layout and its samples, rows of packed bytes.
struct Layout {
    unsigned width = 0;
    unsigned height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlphas;
    std::vector<Bytes> rows;
};

// libpng's write callback: the I/O pointer is the Bytes that encode registers, so each block
// libpng emits is appended to that vector in order.
void appendBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

// On a libpng error control jumps back to the setjmp and the function returns false. IHDR must be
// set before PLTE and tRNS, and the info must be written before the image. png_write_image runs
// the Adam7 passes itself when interlaced is set.
bool writeUnderSetjmp(png_structp png, png_infop info, Layout& layout) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Only paletted layouts fill palette and paletteAlphas; the other layouts skip both chunks.
    if (!layout.palette.empty()) {
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    }
    if (!layout.paletteAlphas.empty()) {
        png_set_tRNS(png, info, layout.paletteAlphas.data(),
                     static_cast<int>(layout.paletteAlphas.size()), nullptr);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rowPointers;
    for (Bytes& row : layout.rows) {
        rowPointers.push_back(row.data());
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    return true;
}

// The layout is taken by value because libpng wants non-const row pointers. An empty result means
// failure, and main treats an empty picture as an error.
Bytes encode(Layout layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    const bool written = writeUnderSetjmp(png, info, layout);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        std::cerr << "make_fuzz_corpus: libpng could not write a picture\n";
        out.clear();
    }
    return out;
}

// The level as 8-bit RGBA, or 16-bit RGB (each sample's high byte the colour).
Layout truecolour(const std::vector<std::string>& level, bool sixteenBit, bool interlaced) {
    Layout layout;
    layout.width = widthOf(level);
    layout.height = levelRows;
    layout.bitDepth = sixteenBit ? 16 : 8;
    layout.colourType = sixteenBit ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    layout.interlaced = interlaced;
    for (unsigned y = 0; y < layout.height; ++y) {
        Bytes row;
        for (unsigned x = 0; x < layout.width; ++x) {
            const sf::Color c = tileAt(level, x, y);
            for (std::uint8_t sample : {c.r, c.g, c.b}) {
                row.push_back(sample);
                if (sixteenBit) {
                    // Each 16-bit sample is a high byte and a low byte; the low byte varies with
                    // position, for example x = 3, y = 17 gives 38.
                    row.push_back(static_cast<std::uint8_t>(x * 7 + y)); // the ignored low byte
                }
            }
            if (!sixteenBit) {
                row.push_back(static_cast<std::uint8_t>(255 - x)); // alpha plays no part
            }
        }
        layout.rows.push_back(row);
    }
    return layout;
}

// The level with a palette of the legend's colours, indices packed bitDepth bits each;
// the last entry is half transparent through tRNS.
Layout paletted(const std::vector<std::string>& level, int bitDepth) {
    // A tile's palette index is its position here, so '.' is 0 and 'S' is 5; these six indices fit
    // in 4 bits.
    const char legend[] = {'.', '#', 'G', 'B', 'R', 'S'};
    Layout layout;
    layout.width = widthOf(level);
    layout.height = levelRows;
    layout.bitDepth = bitDepth;
    layout.colourType = PNG_COLOR_TYPE_PALETTE;
    for (char tile : legend) {
        const sf::Color c = tileColorOf(tile);
        layout.palette.push_back({c.r, c.g, c.b});
    }
    // Every entry is opaque except the last one ('S'), which is set to 128.
    layout.paletteAlphas.assign(layout.palette.size(), 255);
    layout.paletteAlphas.back() = 128;
    for (unsigned y = 0; y < layout.height; ++y) {
        // Each row is rounded up to whole bytes; 33 columns at 4 bits take (132 + 7) / 8 = 17
        // bytes.
        Bytes row((layout.width * bitDepth + 7) / 8, 0);
        for (unsigned x = 0; x < layout.width; ++x) {
            // Rows past the end of the text are treated as empty, so they fill with '.'.
            const std::string& text = y < level.size() ? level[y] : std::string();
            const char tile = x < text.size() ? text[x] : '.';
            // A character that is not in the legend keeps index 0.
            unsigned index = 0;
            for (unsigned i = 0; i < sizeof legend; ++i) {
                if (legend[i] == tile) {
                    index = i;
                }
            }
            const unsigned bit = x * bitDepth;
            // Indices are packed from the most significant bit first. At 4 bits, x = 3 starts at
            // bit 12, so it lands in byte 1 with shift 8 − 4 − 4 = 0, the low nibble. At 8 bits
            // the shift is always 0.
            row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bitDepth - bit % 8));
        }
        layout.rows.push_back(row);
    }
    return layout;
}

// Grey at 1 or 8 bits: walls black, everything else white (a start is lost in grey).
Layout grey(const std::vector<std::string>& level, int bitDepth, bool withAlpha) {
    Layout layout;
    layout.width = widthOf(level);
    layout.height = levelRows;
    layout.bitDepth = bitDepth;
    layout.colourType = withAlpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
    for (unsigned y = 0; y < layout.height; ++y) {
        Bytes row;
        if (bitDepth == 1) {
            row.assign((layout.width + 7) / 8, 0);
        }
        for (unsigned x = 0; x < layout.width; ++x) {
            // Only the wall colour is kept; every other tile, the start and goal included, becomes
            // white.
            const bool wall = tileAt(level, x, y) == wallColor;
            if (bitDepth == 1) {
                // One bit per pixel, most significant bit first: 0 (black) for a wall and 1
                // (white) for anything else.
                row[x / 8] |= static_cast<std::uint8_t>((wall ? 0 : 1) << (7 - x % 8));
            } else {
                row.push_back(wall ? 0 : 255);
                if (withAlpha) {
                    row.push_back(200);
                }
            }
        }
        layout.rows.push_back(row);
    }
    return layout;
}

// Writes value in PNG's big-endian order over four bytes that must already exist from at onward.
void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// The first chunk after the signature is IHDR: its width and height, checksum made right.
Bytes withDeclaredSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // The 8-byte signature, the 4-byte length and "IHDR" put the width at 16 and the height at 20.
    // The CRC covers the type plus 13 data bytes, 17 bytes starting at 12, and is stored right
    // after them at 29.
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    putBigEndian(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// Where the first IDAT's data starts.
std::size_t firstImageData(const Bytes& png) {
    // Walks the chunks that follow the signature. Each chunk takes 12 bytes of length, type and
    // CRC plus its data. If no IDAT is found the result is 8, just past the signature.
    std::size_t at = 8;
    while (at + 8 <= png.size()) {
        const std::uint32_t length = std::uint32_t{png[at]} << 24 |
                                     std::uint32_t{png[at + 1]} << 16 |
                                     std::uint32_t{png[at + 2]} << 8 | png[at + 3];
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT") {
            return at + 8;
        }
        at += 12 + length;
    }
    return 8;
}

// A chunk of `type` holding `data`, its length and checksum made right.
Bytes chunk(const char* type, const std::string& data) {
    // The type and the data are joined because the chunk CRC covers both but not the length.
    const std::string typed = std::string(type, 4) + data;
    Bytes out(12 + data.size());
    putBigEndian(out, 0, static_cast<std::uint32_t>(data.size()));
    std::copy(typed.begin(), typed.end(), out.begin() + 4);
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    putBigEndian(out, 8 + data.size(), static_cast<std::uint32_t>(crc));
    return out;
}

// An iTXt chunk's data: keyword, compression flag and method, language, translated keyword.
std::string itxt(const std::string& key, const std::string& text, char compressed) {
    // The compression method byte is always written as zero and the translated keyword as empty.
    // compressed goes in as a raw byte, 0 or 1 as main passes it.
    return key + '\0' + compressed + '\0' + "en" + '\0' + '\0' + text;
}

// The picture with `chunk` put before its pixels, or after them (before IEND).
Bytes withChunk(const Bytes& png, const Bytes& chunk, bool afterPixels) {
    // IEND carries no data, so it is the last 12 bytes. The other position is the start of the
    // first IDAT chunk: its data offset minus the 8 bytes of length and type.
    const std::size_t at = afterPixels ? png.size() - 12 : firstImageData(png) - 8;
    Bytes out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    return out;
}

// Returns false if the file could not be opened or the write failed.
bool save(const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return bool(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_corpus FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    // Every damaged seed below is built from this 8-bit RGBA picture of everyTile, so it must
    // exist before any of them.
    const Bytes blueprint = encode(truecolour(everyTile, false, false));
    if (blueprint.empty()) {
        return 1;
    }

    Bytes withKeys = blueprint;
    withKeys.push_back(0x16); // after IEND: hold right and jump, tap Space (level_fuzz.cpp)
    // Keeps the first half of the bytes, cutting the stream partway through.
    Bytes cutShort(blueprint.begin(), blueprint.begin() + blueprint.size() / 2);
    Bytes flippedBit = blueprint;
    // Toggles one bit ten bytes into the first IDAT's data, so that chunk's stored CRC no longer
    // matches its contents.
    flippedBit[firstImageData(blueprint) + 10] ^= 0x10;
    // Rows of one character make widthOf return 1, which gives a one-pixel-wide picture.
    const std::vector<std::string> narrow = {"", "", "", "", "", "", "", "", "",  "",  "",
                                             "", "", "", "", "", "", "", "", "S", "R", "#"};
    const std::vector<std::string> twoColumns = {"", "", "", "", "", "", "", "",  "",   "",  "",
                                                 "", "", "", "", "", "", "", "S", "BR", "R", "##"};
    // truecolour always builds levelRows rows, so both the declared height and the row list are
    // trimmed to 2 before encoding.
    Layout shortLevel = truecolour({"S..G", "####"}, false, false);
    shortLevel.height = 2;
    shortLevel.rows.resize(2);

    // A std::string holding a single zero byte, so concatenating it keeps the separator that a
    // "\0" literal would end on.
    const std::string nul(1, '\0');
    Bytes named = withChunk(blueprint, chunk("tEXt", "Title" + nul + "Caf\xe9"), false);
    // Both chunks are put in front of the first IDAT, so the iTXt chunk follows the tEXt chunk.
    named = withChunk(named, chunk("iTXt", itxt("Description", "Stack \xe2\x86\x91", 0)), false);

    // Each seed is a file name and its finished bytes. Written in this order, a failure stops the
    // run and leaves the earlier files in place.
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"names.png", named},
        {"names-bad-keyword.png",
         withChunk(blueprint, chunk("tEXt", " Ti\x01tle " + nul + "x"), false)},
        {"names-no-nul.png", withChunk(blueprint, chunk("tEXt", "Title"), false)},
        {"names-over-long.png",
         withChunk(blueprint, chunk("iTXt", itxt("Description", std::string(300, 'a'), 0)), false)},
        {"names-compressed-itxt.png",
         withChunk(blueprint, chunk("iTXt", itxt("Title", "x\x9c\x03\x00", 1)), false)},
        {"names-after-pixels.png",
         withChunk(blueprint, chunk("iTXt", itxt("Title", "Late", 0)), true)},
        {"names-invalid-utf8.png",
         withChunk(blueprint, chunk("iTXt", itxt("Author", "\xc3(\xed\xa0\x80", 0)), false)},
        {"every-tile.png", blueprint},
        {"every-tile-keys.png", withKeys},
        {"every-tile-interlaced.png", encode(truecolour(everyTile, false, true))},
        {"every-tile-16bit.png", encode(truecolour(everyTile, true, false))},
        {"every-tile-palette-8bit.png", encode(paletted(everyTile, 8))},
        {"every-tile-palette-4bit.png", encode(paletted(everyTile, 4))},
        {"grey-1bit.png", encode(grey(everyTile, 1, false))},
        {"grey-alpha-8bit.png", encode(grey(everyTile, 8, true))},
        {"one-column.png", encode(truecolour(narrow, false, false))},
        {"two-columns.png", encode(truecolour(twoColumns, false, false))},
        {"two-rows.png", encode(shortLevel)},
        {"cut-short.png", cutShort},
        {"flipped-bit.png", flippedBit},
        {"huge-declared-size.png", withDeclaredSize(blueprint, 100000, 100000)},
        {"wide-declared-size.png", withDeclaredSize(blueprint, 2000000, 22)},
        {"jpeg-header.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0}},
        {"gif-header.gif", {'G', 'I', 'F', '8', '9', 'a', 0x21, 0, 0x16, 0, 0x80, 0, 0}},
        {"bmp-header.bmp", {'B', 'M',  0x46, 0, 0, 0, 0, 0, 0, 0,    0x36, 0, 0,
                            0,   0x28, 0,    0, 0, 1, 0, 0, 0, 0x16, 0,    0, 0}},
    };
    // An empty picture means encode failed, so it counts as a write error and main returns 1.
    for (const auto& seed : seeds) {
        if (seed.bytes.empty() || !save(folder, seed.name, seed.bytes)) {
            std::cerr << "make_fuzz_corpus: could not write " << folder << "/" << seed.name << "\n";
            return 1;
        }
    }
    return 0;
}
