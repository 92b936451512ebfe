// Reading pictures: the file is read whole by the outside-file reader, then decoded from
// memory by libpng with every check it offers turned to an error.
#include "resources/image_file.h"

#include "common/large_pages.h"
#include "resources/file_read.h"
#include "resources/picture_names.h"
#include "resources/shown_text.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <png.h>
#include <vector>

namespace {

// Decoded 8-bit RGBA rows. Left uninitialised: the pages of a large picture are only taken
// once its rows really arrive, so a tiny file declaring a huge picture costs next to nothing.
using Pixels = std::unique_ptr<unsigned char[]>;

// What libpng's callbacks share with the code that started the read. Plain data only: the
// error callback leaves by longjmp, so nothing here may need a destructor to run.
struct PngSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
    bool ranOut;   // the data ended before libpng had read what it needed
    bool tooWide;  // the header's width is over maxPictureWidth
    bool tooHigh;  // the header's height is over maxPictureHeight
    bool tooMany;  // width * height is over maxPicturePixels
    bool noMemory; // the pixels could not be allocated
    bool stopped;  // the caller's stop flag was set
    const std::atomic<bool>* stop;
    PictureNames* names; // where the text chunks' names go, or null to skip them unread
    png_uint_32 width;
    png_uint_32 height;
    char message[160]; // libpng's words for the error that stopped the read
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are harmless except the ones that explain why a too-large header was refused.
void onPngWarning(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    if (std::strstr(message, "exceeds user limit") != nullptr) {
        source->tooWide = source->tooWide || std::strstr(message, "width") != nullptr;
        source->tooHigh = source->tooHigh || std::strstr(message, "height") != nullptr;
    }
}

bool stopWanted(const PngSource& source) {
    return source.stop != nullptr && source.stop->load(std::memory_order_relaxed);
}

// Looked at before each piece of compressed data and after each row, so a stop is heard
// within a row or so however the picture is compressed.
void leaveIfStopped(png_structp png, PngSource& source) {
    if (stopWanted(source)) {
        source.stopped = true;
        png_error(png, "stopped");
    }
}

void afterRow(png_structp png, png_uint_32, int) {
    leaveIfStopped(png, *static_cast<PngSource*>(png_get_error_ptr(png)));
}

// Every ancillary chunk but tRNS comes here unread by libpng: the names are taken from the text
// chunks, the rest dropped. A critical chunk libpng does not know stays its error.
int onChunk(png_structp png, png_unknown_chunkp chunk) {
    if ((chunk->name[0] & 0x20) == 0) {
        return 0;
    }
    auto* source = static_cast<PngSource*>(png_get_user_chunk_ptr(png));
    takeNameChunk(reinterpret_cast<const char*>(chunk->name), chunk->data, chunk->size,
                  *source->names);
    return 1;
}

void readFromMemory(png_structp png, png_bytep out, std::size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    leaveIfStopped(png, *source);
    if (length > source->size - source->offset) {
        source->ranOut = true;
        png_error(png, "cut short");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// Limits and checks go on before the header is read, so a hostile header is refused before
// anything is allocated for it.
void configure(png_structp png) {
    png_set_user_limits(png, maxPictureWidth, maxPictureHeight);
    // No chunk the game reads is longer than a few hundred bytes; a chunk longer than this is
    // taken for damage rather than read through. Image data has its own allowance, from the
    // picture's declared size.
    png_set_chunk_malloc_max(png, 16 * 1024 * 1024);
    // Damage anywhere is damage: an ancillary chunk's bad checksum stops the read too.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    // "Benign" errors (more image data than the picture holds, a malformed tRNS) would
    // otherwise be warnings, and the picture might not be what was painted.
    png_set_benign_errors(png, 0);
    // Only tRNS changes the pixels; every other ancillary chunk (text, profiles, gamma) is
    // skipped unread, so no compressed metadata is ever inflated.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Palette indices are checked at every bit depth when the palette is applied, below.
    png_set_check_for_invalid_index(png, 0);
}

// Every layout but palette becomes 8-bit RGBA with the stored samples untouched: no gamma, no
// colour profile.
void requestRgba8(png_structp png) {
    png_set_strip_16(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_tRNS_to_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// Palette pictures are read as one index a byte and looked up here, because libpng's own
// expansion turns an index past the end of the palette into black (a wall, in a blueprint)
// and only checks indices of 1, 2 and 4 bits. Each row is widened in place from its end, so
// no index is overwritten before it is read.
bool expandPalette(png_structp png, png_infop info, PngSource& source, Pixels& pixels) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    png_bytep alphas = nullptr;
    int alphaEntries = 0;
    png_get_tRNS(png, info, &alphas, &alphaEntries, nullptr);
    const std::size_t rowBytes = std::size_t{source.width} * 4;
    for (png_uint_32 y = 0; y < source.height; ++y) {
        if (stopWanted(source)) {
            source.stopped = true;
            return false;
        }
        unsigned char* row = pixels.get() + rowBytes * y;
        for (std::size_t x = source.width; x-- > 0;) {
            const int index = row[x];
            if (index >= entries) {
                std::snprintf(source.message, sizeof source.message,
                              "palette index %d at pixel (%zu, %u), but the palette has %d colours",
                              index, x, y, entries);
                return false;
            }
            row[x * 4] = palette[index].red;
            row[x * 4 + 1] = palette[index].green;
            row[x * 4 + 2] = palette[index].blue;
            row[x * 4 + 3] = index < alphaEntries ? alphas[index] : 0xFF;
        }
    }
    return true;
}

// The part that runs under setjmp. It owns no object with a destructor, so a longjmp back
// here skips nothing; the buffers belong to the caller.
bool decodeRows(png_structp png, png_infop info, PngSource& source, Pixels& pixels,
                std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    source.width = png_get_image_width(png, info);
    source.height = png_get_image_height(png, info);
    if (std::uint64_t{source.width} * source.height > maxPicturePixels) {
        source.tooMany = true;
        return false;
    }
    const bool palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        png_set_packing(png);
    } else {
        requestRgba8(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = std::size_t{source.width} * 4;
    const std::size_t readBytes = palette ? source.width : rowBytes;
    if (png_get_rowbytes(png, info) != readBytes || png_get_bit_depth(png, info) != 8) {
        std::snprintf(source.message, sizeof source.message, "unexpected pixel layout");
        return false;
    }
    pixels.reset(new (std::nothrow) unsigned char[rowBytes * source.height]);
    if (!pixels) {
        source.noMemory = true;
        return false;
    }
    preferLargePages(pixels.get(), rowBytes * source.height);
    rows.resize(source.height);
    for (png_uint_32 y = 0; y < source.height; ++y) {
        rows[y] = pixels.get() + rowBytes * y;
    }
    // The whole picture and then the chunks after it: a stream cut short anywhere, or a
    // missing IEND, is an error rather than a partly filled picture. The chunks after the
    // pixels are given the info too: without it libpng drops them before a name is taken.
    png_read_image(png, rows.data());
    png_read_end(png, info);
    return !palette || expandPalette(png, info, source, pixels);
}

bool startsWith(const unsigned char* data, std::size_t size, const char* magic,
                std::size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// TGA has no magic number; its header's fixed fields are checked instead.
bool looksLikeTga(const unsigned char* data, std::size_t size) {
    if (size < 18) {
        return false;
    }
    const int colourMapType = data[1];
    const int imageType = data[2];
    const int bitsPerPixel = data[16];
    const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                           imageType == 10 || imageType == 11;
    const bool knownDepth = bitsPerPixel == 8 || bitsPerPixel == 15 || bitsPerPixel == 16 ||
                            bitsPerPixel == 24 || bitsPerPixel == 32;
    const bool mapFieldsFit =
        colourMapType == 1 || (data[3] | data[4] | data[5] | data[6] | data[7]) == 0;
    const bool hasSize = (data[12] | data[13]) != 0 && (data[14] | data[15]) != 0;
    return colourMapType <= 1 && knownType && knownDepth && mapFieldsFit && hasSize;
}

bool looksLikeText(const unsigned char* data, std::size_t size) {
    const std::size_t checked = size < 512 ? size : 512;
    for (std::size_t i = 0; i < checked; ++i) {
        const unsigned char c = data[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

// Names what a file that is not a PNG seems to be, from its first bytes.
std::string notPngProblem(const unsigned char* data, std::size_t size) {
    const char* kind = nullptr;
    if (startsWith(data, size, "\x89PNG", 4)) {
        return "damaged (its PNG signature was altered, as by a copy in text mode)";
    }
    if (startsWith(data, size, "\xFF\xD8\xFF", 3)) {
        kind = "a JPEG";
    } else if (startsWith(data, size, "GIF87a", 6) || startsWith(data, size, "GIF89a", 6)) {
        kind = "a GIF";
    } else if (startsWith(data, size, "BM", 2) && size >= 18 && data[15] == 0 && data[16] == 0 &&
               data[17] == 0 &&
               (data[14] == 12 || data[14] == 40 || data[14] == 52 || data[14] == 56 ||
                data[14] == 64 || data[14] == 108 || data[14] == 124)) {
        kind = "a BMP";
    } else if (startsWith(data, size, "RIFF", 4) && size >= 12 &&
               std::memcmp(data + 8, "WEBP", 4) == 0) {
        kind = "a WebP";
    } else if (startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4)) {
        kind = "a TIFF";
    } else if (looksLikeTga(data, size)) {
        kind = "a TGA";
    } else if (looksLikeText(data, size)) {
        kind = "text";
    }
    return kind == nullptr ? "not a PNG picture"
                           : std::string("not a PNG picture (it looks like ") + kind + ")";
}

std::string tooLargeProblem(const PngSource& source) {
    if (source.tooWide) {
        return "too large (more than " + std::to_string(maxPictureWidth) + " pixels wide)";
    }
    if (source.tooHigh) {
        return "too large (more than " + std::to_string(maxPictureHeight) + " pixels high)";
    }
    return "too large (" + std::to_string(source.width) + " x " + std::to_string(source.height) +
           " pixels; at most " + std::to_string(maxPicturePixels) + " pixels in all)";
}

// The refusals a file's first bytes tell alone.
bool signatureFits(const unsigned char* data, std::size_t size, std::string& problem) {
    if (size == 0) {
        problem = "empty file";
        return false;
    }
    const std::size_t signatureBytes = size < 8 ? size : 8;
    if (png_sig_cmp(data, 0, signatureBytes) != 0) {
        problem = notPngProblem(data, size);
        return false;
    }
    if (size < 8) {
        problem = "cut short";
        return false;
    }
    return true;
}

// A read struct set up with every check, reading from `source`; false (said in `problem`)
// when libpng has no memory for one.
bool startPngRead(PngSource& source, png_structp& png, png_infop& info, std::string& problem) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onPngError, onPngWarning);
    info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        problem = "could not be decoded (out of memory)";
        return false;
    }
    png_set_read_fn(png, &source, readFromMemory);
    png_set_read_status_fn(png, afterRow);
    configure(png);
    if (source.names != nullptr) {
        png_set_read_user_chunk_fn(png, &source, onChunk);
    }
    return true;
}

// Why a read that did not finish stopped, in a few words.
std::string failureOf(const PngSource& source) {
    if (source.stopped) {
        return "stopped";
    }
    if (source.ranOut) {
        return "cut short";
    }
    if (source.tooWide || source.tooHigh || source.tooMany) {
        return tooLargeProblem(source);
    }
    if (source.noMemory) {
        return "too large for the memory left (" + std::to_string(source.width) + " x " +
               std::to_string(source.height) + " pixels)";
    }
    return std::string("damaged (") + source.message + ")";
}

// Decodes into a plain buffer of 8-bit RGBA rows.
bool decodeToRgba(const unsigned char* data, std::size_t size, Pixels& pixels, unsigned& width,
                  unsigned& height, std::string& problem, const std::atomic<bool>* stop,
                  PictureNames* names) {
    if (!signatureFits(data, size, problem)) {
        return false;
    }
    picturesDecoded.fetch_add(1, std::memory_order_relaxed);
    PngSource source{};
    source.data = data;
    source.size = size;
    source.stop = stop;
    source.names = names;
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!startPngRead(source, png, info, problem)) {
        return false;
    }
    std::vector<png_bytep> rows;
    const bool decoded = decodeRows(png, info, source, pixels, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) {
        pixels.reset();
        problem = failureOf(source);
        return false;
    }
    width = source.width;
    height = source.height;
    return true;
}

// The signature and the header chunk are the first 33 bytes of every PNG.
constexpr std::size_t headerBytes = 8 + 8 + 13 + 4;

// Runs libpng's reading of the header over the signature and the header chunk alone: the read
// runs out where the next chunk starts, once the header's CRC and sizes have been checked.
bool readHeaderChunk(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    return true;
}

// The header's part of decodeToRgba.
bool decodeHeader(const unsigned char* data, std::size_t size, unsigned& width, unsigned& height,
                  std::string& problem) {
    if (!signatureFits(data, size, problem)) {
        return false;
    }
    PngSource source{};
    source.data = data;
    source.size = size < headerBytes ? size : headerBytes;
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!startPngRead(source, png, info, problem)) {
        return false;
    }
    const bool whole = readHeaderChunk(png, info);
    // libpng keeps the sizes only once the header chunk has passed its checks.
    source.width = png_get_image_width(png, info);
    source.height = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!whole && !(source.ranOut && source.width > 0)) {
        problem = failureOf(source);
        return false;
    }
    if (std::uint64_t{source.width} * source.height > maxPicturePixels) {
        problem = tooLargeProblem(source);
        return false;
    }
    width = source.width;
    height = source.height;
    return true;
}

bool fail(sf::Image& image, std::string& problem, std::string reason) {
    image = sf::Image();
    problem = std::move(reason);
    return false;
}

} // namespace

std::atomic<long> picturesDecoded{0};

RgbaView viewOf(const RgbaPixels& pixels) {
    return {pixels.bytes.get(), pixels.width, pixels.height};
}

RgbaPixels copyOf(RgbaView view) {
    RgbaPixels pixels;
    pixels.width = view.width;
    pixels.height = view.height;
    const std::size_t bytes = std::size_t{view.width} * view.height * 4;
    if (bytes > 0) {
        pixels.bytes.reset(new unsigned char[bytes]);
        std::memcpy(pixels.bytes.get(), view.bytes, bytes);
    }
    return pixels;
}

RgbaView viewOf(const sf::Image& image) {
    const sf::Vector2u size = image.getSize();
    // sf::Image complains on standard error when asked for an empty picture's pixels.
    if (size.x == 0 || size.y == 0) {
        return {};
    }
    return {image.getPixelsPtr(), size.x, size.y};
}

bool decodePng(const unsigned char* data, std::size_t size, sf::Image& image, std::string& problem,
               PictureNames* names) {
    Pixels pixels;
    unsigned width = 0;
    unsigned height = 0;
    std::string reason;
    if (!decodeToRgba(data, size, pixels, width, height, reason, nullptr, names)) {
        return fail(image, problem, std::move(reason));
    }
    image.create(width, height, pixels.get());
    problem.clear();
    return true;
}

bool readPngPixels(const std::string& path, RgbaPixels& pixels, std::string& problem,
                   const std::atomic<bool>* stop, PictureNames* names) {
    pixels = RgbaPixels();
    if (names != nullptr) {
        *names = PictureNames();
    }
    std::vector<unsigned char> bytes;
    if (!readRegularFile(path, maxPictureFileBytes, bytes, problem)) {
        return false;
    }
    if (!decodeToRgba(bytes.data(), bytes.size(), pixels.bytes, pixels.width, pixels.height,
                      problem, stop, names)) {
        pixels = RgbaPixels();
        if (names != nullptr) {
            *names = PictureNames();
        }
        return false;
    }
    problem.clear();
    return true;
}

bool readPngHeader(const std::string& path, unsigned& width, unsigned& height,
                   std::string& problem) {
    width = height = 0;
    // Enough of the file to tell what else it is when it is not a PNG (notPngProblem).
    constexpr std::size_t lookedAt = 512;
    std::string start;
    if (!readFileStart(path, lookedAt, start, problem, maxPictureFileBytes)) {
        return false;
    }
    if (!decodeHeader(reinterpret_cast<const unsigned char*>(start.data()), start.size(), width,
                      height, problem)) {
        return false;
    }
    problem.clear();
    return true;
}

bool readPngFile(const std::string& path, sf::Image& image, std::string& problem) {
    RgbaPixels pixels;
    std::string reason;
    if (!readPngPixels(path, pixels, reason)) {
        return fail(image, problem, std::move(reason));
    }
    // readPngPixels has let go of the file before sf::Image makes its copy of the pixels.
    image.create(pixels.width, pixels.height, pixels.bytes.get());
    problem.clear();
    return true;
}

std::string describeImageProblem(const std::string& path, const std::string& problem) {
    // Quoted and escaped, so the report stays one line whatever the file is called.
    return "kelvane: " + quotedText(path) + ": " + problem;
}

bool loadPicture(const std::string& path, sf::Image& image) {
    std::string problem;
    if (readPngFile(path, image, problem)) {
        return true;
    }
    // One write of the whole line, so it is not interleaved with another thread's output.
    std::cerr << describeImageProblem(path, problem) + "\n";
    return false;
}
