// PNG files made to order for tests, with libpng's writer and zlib's CRC.
#include "support/png_bytes.h"

#include <algorithm>
#include <csetjmp>
#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

// Palette and grey layouts both fall to the default, as a palette pixel stores a single index
// sample.
int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// libpng's write callback: the io pointer is the Bytes that writePng registers, and each block is
// appended as it comes, so the buffer grows in file order.
static void appendToBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The bytes already sit in memory, so libpng's flush request has nothing to do.
static void flushNothing(png_structp) {}

// Any libpng error longjmps back to this setjmp, which then returns nonzero, so a failure anywhere
// in the calls below ends in false.
static bool writeUnderSetjmp(png_structp png, png_infop info, PngContents& contents) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    const PngLayout& layout = contents.layout;
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette layouts get PLTE; every other layout has an empty palette and writes none.
    if (!contents.palette.empty()) {
        png_set_PLTE(png, info, contents.palette.data(), static_cast<int>(contents.palette.size()));
    }
    if (!contents.alphas.empty()) {
        png_set_tRNS(png, info, contents.alphas.data(), static_cast<int>(contents.alphas.size()),
                     nullptr);
    }
    // A key colour goes into tRNS as a single colour rather than a list of alphas.
    if (layout.keyColour) {
        png_set_tRNS(png, info, nullptr, 0, &contents.key);
    }
    // png_text takes non-const char pointers, so the strings are writable arrays rather than
    // literals.
    static char comment[] = "Comment";
    static char text[] = "made by the picture reader's tests";
    png_text note{};
    if (layout.colourChunks) {
        png_set_gAMA(png, info, 1.0);
        note.compression = PNG_TEXT_COMPRESSION_NONE;
        note.key = comment;
        note.text = text;
        png_set_text(png, info, &note, 1);
    }
    png_write_info(png, info);
    // Every row is written through rowPointers, which writePng fills before this runs.
    png_write_image(png, contents.rowPointers.data());
    png_write_end(png, info);
    return true;
}

// The row pointers point into contents.rows, so those rows must not be resized or moved while
// writing.
Bytes writePng(PngContents& contents) {
    for (Bytes& row : contents.rows) {
        contents.rowPointers.push_back(row.data());
    }
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // If the write struct could not be made, info stays null and the same failure path runs.
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        ADD_FAILURE() << "libpng could not start a writer";
        return {};
    }
    // Output goes into the Bytes in memory instead of a FILE.
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    // The writer would hold pictures to libpng's default limits, below the reader's.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Indices past the palette are allowed here, so a test can write one on purpose.
    png_set_check_for_invalid_index(png, 0);
    const bool written = writeUnderSetjmp(png, info, contents);
    // The structs are destroyed whether or not the write succeeded.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        ADD_FAILURE() << "libpng could not write " << contents.layout.name;
        return {};
    }
    return out;
}

// Random samples for the layout; key colours are taken from the first pixel, which is also
// copied to the last pixel so more than one pixel matches it.
PngContents makeContents(const PngLayout& layout, unsigned seed) {
    // The generator is seeded, so one seed always gives the same rows, palette and alphas.
    std::mt19937 random(seed);
    PngContents contents;
    contents.layout = layout;
    const int depth = layout.bitDepth;
    const int bitsPerPixel = channelsOf(layout.colourType) * depth;
    // Bits per row rounded up to whole bytes: width 37 with 2-bit palette indices is 74 bits, (74
    // + 7) / 8 = 10 bytes; 8-bit RGB is 888 bits, 111 bytes.
    const std::size_t rowBytes = (std::size_t{layout.width} * bitsPerPixel + 7) / 8;
    const bool palette = layout.colourType == PNG_COLOR_TYPE_PALETTE;
    for (unsigned y = 0; y < layout.height; ++y) {
        Bytes row(rowBytes, 0);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            row[i] = static_cast<unsigned char>(random());
        }
        // Palette rows are zeroed and refilled with indices below paletteSize, packed from the
        // high bit: at depth 2, pixel 5 starts at bit 10, so it lands in byte 1 shifted by 8 - 2 -
        // 2 = 4. paletteSize must be above zero here.
        if (palette) {
            std::fill(row.begin(), row.end(), 0);
            for (unsigned x = 0; x < layout.width; ++x) {
                const unsigned index = random() % static_cast<unsigned>(layout.paletteSize);
                const unsigned bit = x * static_cast<unsigned>(depth);
                row[bit / 8] |= static_cast<unsigned char>(index << (8 - depth - bit % 8));
            }
        }
        contents.rows.push_back(row);
    }
    // Palette entries and alphas are drawn only after every row, so the rows' draws always come
    // first in the sequence.
    for (int i = 0; i < layout.paletteSize; ++i) {
        contents.palette.push_back(png_color{static_cast<png_byte>(random()),
                                             static_cast<png_byte>(random()),
                                             static_cast<png_byte>(random())});
    }
    for (int i = 0; i < layout.alphaEntries; ++i) {
        contents.alphas.push_back(static_cast<unsigned char>(random()));
    }
    if (layout.keyColour) {
        Bytes& first = contents.rows.front();
        // Below 8 bits this is zero, so the copy to the last pixel happens only at 8 and 16 bits;
        // 16-bit RGB gives 48 / 8 = 6 bytes.
        const std::size_t pixelBytes = static_cast<std::size_t>(bitsPerPixel) / 8;
        if (depth >= 8) {
            Bytes& last = contents.rows.back();
            // The first pixel's bytes overwrite the last pixel of the last row.
            std::copy(first.begin(), first.begin() + pixelBytes, last.end() - pixelBytes);
        }
        // At 16 bits a channel is two big-endian bytes, at 8 one byte; below 8 only the first
        // pixel's top bits are taken, so depth 4 with first byte 0xA7 gives 0xA.
        auto sample = [&](int channel) -> png_uint_16 {
            if (depth == 16) {
                return static_cast<png_uint_16>(first[channel * 2] << 8 | first[channel * 2 + 1]);
            }
            if (depth == 8) {
                return first[channel];
            }
            return static_cast<png_uint_16>(first[0] >> (8 - depth));
        };
        if (layout.colourType == PNG_COLOR_TYPE_GRAY) {
            contents.key.gray = sample(0);
        } else {
            contents.key.red = sample(0);
            contents.key.green = sample(1);
            contents.key.blue = sample(2);
        }
        // At 16 bits, the second pixel differs from the key in its low byte only: it must
        // stay opaque, as the key is compared on all 16 bits.
        if (depth == 16 && layout.width > 1) {
            // The second pixel becomes a copy of the first, then the low bit of the low byte of
            // its first channel is flipped; for 16-bit grey that is byte 3.
            std::copy(first.begin(), first.begin() + pixelBytes, first.begin() + pixelBytes);
            first[pixelBytes + 1] ^= 1;
        }
    }
    return contents;
}

// Builds the contents for the seed and writes them in one step.
Bytes encodePng(const PngLayout& layout, unsigned seed) {
    PngContents contents = makeContents(layout, seed);
    return writePng(contents);
}

PngLayout plain(const std::string& name, int colourType, int bitDepth, unsigned width,
                unsigned height) {
    // Fields in PngLayout's order: not interlaced, no palette or alphas, no key colour, no colour
    // chunks.
    return PngLayout{name, colourType, bitDepth, false, width, height, 0, 0, false, false};
}

// ---- Taking PNGs apart and putting them back together ----

void putUint32(Bytes& out, std::uint32_t value) {
    // Most significant byte first, as PNG stores numbers: 13 becomes 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// Reads four bytes at `at` with no bounds check, so at + 4 must not pass the end.
std::uint32_t getUint32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// A chunk with its length and a correct CRC.
Bytes chunk(const std::string& type, const Bytes& data) {
    Bytes out;
    putUint32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the four type bytes and the data but not the length; type must hold at least
    // four characters.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    putUint32(out, static_cast<std::uint32_t>(crc));
    return out;
}

const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::vector<ChunkSpan> chunksOf(const Bytes& png) {
    std::vector<ChunkSpan> chunks;
    // Chunks start after the 8-byte signature, and each takes 12 bytes plus its data: IHDR at 8
    // with length 13 puts the next chunk at 33. CRCs are not checked, and the walk stops once
    // fewer than 12 bytes remain.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        ChunkSpan span{std::string(png.begin() + at + 4, png.begin() + at + 8), at,
                       getUint32(png, at)};
        chunks.push_back(span);
        at += 12 + span.length;
    }
    return chunks;
}

// A missing type records a test failure and returns the first span, so the caller can go on.
const ChunkSpan& firstChunk(const std::vector<ChunkSpan>& chunks, const std::string& type) {
    for (const ChunkSpan& span : chunks) {
        if (span.type == type) {
            return span;
        }
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return chunks.front();
}

// The picture's whole compressed stream, from all its IDAT chunks.
Bytes imageData(const Bytes& png) {
    Bytes stream;
    for (const ChunkSpan& span : chunksOf(png)) {
        if (span.type == "IDAT") {
            stream.insert(stream.end(), png.begin() + span.dataStart(),
                          png.begin() + span.dataStart() + span.length);
        }
    }
    return stream;
}

// The same PNG with its image data replaced by one IDAT chunk holding stream, CRC correct.
Bytes withImageData(const Bytes& png, const Bytes& stream) {
    // The signature and every other chunk are kept in their order; one new IDAT takes the place of
    // the first IDAT (or of IEND if there is none), and a fresh IEND closes the file.
    Bytes out(png.begin(), png.begin() + 8);
    bool placed = false;
    for (const ChunkSpan& span : chunksOf(png)) {
        if (span.type == "IDAT" || span.type == "IEND") {
            if (!placed) {
                const Bytes idat = chunk("IDAT", stream);
                out.insert(out.end(), idat.begin(), idat.end());
                placed = true;
            }
            continue;
        }
        out.insert(out.end(), png.begin() + span.start,
                   png.begin() + span.start + 12 + span.length);
    }
    const Bytes iend = chunk("IEND", {});
    out.insert(out.end(), iend.begin(), iend.end());
    return out;
}

// A PNG whose header declares width x height RGBA; its image data is a token few bytes.
Bytes headerOnlyPng(std::uint32_t width, std::uint32_t height) {
    Bytes ihdr;
    putUint32(ihdr, width);
    putUint32(ihdr, height);
    // Depth 8, RGBA, then compression, filter and interlace all 0, making the 13-byte IHDR.
    ihdr.insert(ihdr.end(), {8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0});
    Bytes out = signature;
    for (const Bytes& part :
         {chunk("IHDR", ihdr), chunk("IDAT", {0x78, 0x9C, 0x03, 0x00}), chunk("IEND", {})}) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The bytes are taken by value, so the caller's copy is untouched; bit 3 at offset 29 XORs that
// byte with 0x08.
Bytes flipBit(Bytes bytes, std::size_t at, int bit) {
    bytes[at] ^= static_cast<unsigned char>(1 << bit);
    return bytes;
}

// A copy of the first length bytes; length must not exceed the size.
Bytes cut(const Bytes& bytes, std::size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}
