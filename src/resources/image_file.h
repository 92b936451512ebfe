// Reading pictures: every PNG the game shows or builds a level from is read here, and is
// refused with a one-line reason unless it is a whole, undamaged PNG of a sane size.
#pragma once

#include <SFML/Graphics/Image.hpp>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct PictureNames;

// The largest decoded picture is 256 MiB at 4 bytes a pixel (8-bit RGBA): 64 Mi pixels. Reading
// one costs that once plus the file (a level), or at most twice over (the decoded rows, then
// sf::Image's own copy), so a picture never takes more than about 600 MB to load. It also keeps
// width * height * 4 within the unsigned arithmetic sf::Image indexes its pixels with.
constexpr std::uint64_t maxPicturePixels = 64ull * 1024 * 1024;
// Each side on its own: a level is one pixel per column and as long as its maker likes, so
// 2,000,000 columns; height gets the same bound. Both sit far inside PNG's 2^31 - 1 and
// sf::Image's unsigned sizes. A texture has a further, smaller limit set by the graphics card,
// which sf::Texture checks itself.
constexpr std::uint32_t maxPictureWidth = 2000000;
constexpr std::uint32_t maxPictureHeight = 2000000;
// The largest file read into memory: the largest picture stored with no compression at all
// (256 MiB of pixels plus a filter byte a row) fits, with room for metadata.
constexpr std::uint64_t maxPictureFileBytes = 320ull * 1024 * 1024;

// PNG decodes begun since the program started, on any thread (a header read alone is none).
extern std::atomic<long> picturesDecoded;

// A decoded picture, 8-bit RGBA row after row (width * height * 4 bytes): the one copy of its
// pixels that a level is read from.
struct RgbaPixels {
    unsigned width = 0;
    unsigned height = 0;
    std::unique_ptr<unsigned char[]> bytes; // null when the picture is 0 x 0
};

// Pixels read where they lie, in an RgbaPixels or an sf::Image, in the same layout.
struct RgbaView {
    const unsigned char* bytes = nullptr;
    unsigned width = 0;
    unsigned height = 0;
};
RgbaView viewOf(const RgbaPixels& pixels);
RgbaView viewOf(const sf::Image& image);
// A copy of the pixels of a view, in one buffer (sf::Image's own copy is far slower).
RgbaPixels copyOf(RgbaView view);

// Reads the PNG file at path into image as 8-bit RGBA, the samples exactly as stored (no
// gamma or colour profile applied; 16-bit samples keep their high byte). Anything but a
// regular file is refused before a byte is read, so a FIFO or a device never blocks.
// On failure image is left 0 x 0 and problem says what is wrong in a few words
// ("no such file", "cut short", "damaged (IDAT: CRC error)", ...); on success it is empty.
bool readPngFile(const std::string& path, sf::Image& image, std::string& problem);
// The same into one buffer of decoded pixels, with no sf::Image copy. While `stop` (when
// given) is set, the decoding gives up within a row or so with problem "stopped": a load no
// one waits for any more ends at once. With `names`, the names in the picture's text chunks,
// before its pixels or after them, are read into it as takeNameChunk takes them (none when
// the read fails); a chunk not fit for a name is passed over and never refuses the file.
bool readPngPixels(const std::string& path, RgbaPixels& pixels, std::string& problem,
                   const std::atomic<bool>* stop = nullptr, PictureNames* names = nullptr);
// Whether the file at path could be a picture to read, told without its pixels: a regular file
// of at most maxPictureFileBytes, a PNG signature and a whole header whose width and height are
// within the caps. What lies after the header (damage, a cut, a bad pixel) is left for the
// read of the pixels to find. On failure problem says what is wrong in readPngFile's words.
bool readPngHeader(const std::string& path, unsigned& width, unsigned& height,
                   std::string& problem);
// The same for a PNG already in memory, its names read into `names` when given.
bool decodePng(const unsigned char* data, std::size_t size, sf::Image& image, std::string& problem,
               PictureNames* names = nullptr);
// The one line that reports a file's problem, without a line break, the path as quotedText
// shows it: kelvane: "level editor/blueprint.png": not a PNG picture (it looks like a JPEG)
std::string describeImageProblem(const std::string& path, const std::string& problem);
// readPngFile that reports a failure as that line on std::cerr.
bool loadPicture(const std::string& path, sf::Image& image);
