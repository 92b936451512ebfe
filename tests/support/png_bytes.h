// PNG files made to order for tests: written by libpng in any layout, taken apart into
// chunks and put together again with correct CRCs, damaged on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <png.h>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// One PNG layout to write. Samples are random but fixed by the seed.
struct PngLayout {
    std::string name;
    int colourType;
    int bitDepth;
    bool interlaced;
    unsigned width;
    unsigned height;
    int paletteSize;   // palette layouts: entries in PLTE
    int alphaEntries;  // palette layouts: leading entries given an alpha by tRNS (0: no tRNS)
    bool keyColour;    // grey and RGB layouts: tRNS makes the first pixel's colour transparent
    bool colourChunks; // gAMA 1.0 and a text chunk, neither of which may change a pixel
};

// Everything the writer needs, made before setjmp so no live object is skipped by a longjmp.
struct PngContents {
    PngLayout layout;
    std::vector<Bytes> rows; // packed exactly as stored in the file
    std::vector<png_color> palette;
    Bytes alphas;
    png_color_16 key{};
    std::vector<png_bytep> rowPointers;
};

// Samples per pixel of a PNG colour type.
int channelsOf(int colourType);
// The file of the given contents; empty (with a test failure) if libpng refuses.
Bytes writePng(PngContents& contents);
// Random samples for the layout; key colours are taken from the first pixel, which is also
// copied to the last pixel so more than one pixel matches it.
PngContents makeContents(const PngLayout& layout, unsigned seed);
Bytes encodePng(const PngLayout& layout, unsigned seed = 1);
// A layout with no palette, key or extra chunks.
PngLayout plain(const std::string& name, int colourType, int bitDepth, unsigned width = 37,
                unsigned height = 23);

// The PNG file signature.
extern const Bytes signature;

struct ChunkSpan {
    std::string type;
    std::size_t start; // offset of the length field
    std::size_t length;
    std::size_t dataStart() const { return start + 8; }
};

void putUint32(Bytes& out, std::uint32_t value);
std::uint32_t getUint32(const Bytes& bytes, std::size_t at);
// A chunk with its length and a correct CRC.
Bytes chunk(const std::string& type, const Bytes& data);
std::vector<ChunkSpan> chunksOf(const Bytes& png);
const ChunkSpan& firstChunk(const std::vector<ChunkSpan>& chunks, const std::string& type);
// The picture's whole compressed stream, from all its IDAT chunks.
Bytes imageData(const Bytes& png);
// The same PNG with its image data replaced by one IDAT chunk holding stream, CRC correct.
Bytes withImageData(const Bytes& png, const Bytes& stream);
// A PNG whose header declares width x height RGBA; its image data is a token few bytes.
Bytes headerOnlyPng(std::uint32_t width, std::uint32_t height);
Bytes flipBit(Bytes bytes, std::size_t at, int bit = 0);
Bytes cut(const Bytes& bytes, std::size_t length);
