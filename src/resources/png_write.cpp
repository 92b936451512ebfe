// Writing pictures with libpng, into memory or into a file being written whole as the bytes are
// made, so that every file goes through the one writer of files; and reading back the text
// chunk a picture was marked with.
#include "resources/png_write.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <png.h>
#include <vector>

namespace {

// Encoded bytes gathered before they go to a file: a large picture's worth of bytes never all
// in memory at once, and not a system call for each of libpng's small writes.
constexpr std::size_t fileBatchBytes = 1024 * 1024;

// What libpng's callbacks share with the code that started the write. Plain data only: the
// error callback leaves by longjmp, so nothing here may need a destructor to run.
struct PngSink {
    std::string* bytes;       // encoded and not yet in the file (all of it, with no file)
    FileInProgress* file;     // null: the bytes stay in memory
    std::string* fileProblem; // why the file could not be written
    bool fileFailed;          // the file was abandoned, `fileProblem` says why
    PngEffort effort;
    char message[160];
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Hands the gathered bytes to the file; a failed write abandons it.
bool drainToFile(PngSink& sink) {
    sink.fileFailed = !appendToFile(*sink.file, *sink.bytes, *sink.fileProblem);
    sink.bytes->clear();
    return !sink.fileFailed;
}

void writeOut(png_structp png, png_bytep data, std::size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->append(reinterpret_cast<const char*>(data), length);
    if (sink->file != nullptr && sink->bytes->size() >= fileBatchBytes && !drainToFile(*sink)) {
        png_error(png, "not written");
    }
}

void flushNothing(png_structp) {}

// The part that runs under setjmp: it owns nothing with a destructor, so a longjmp back here
// skips nothing; the rows and the text (when there is one) belong to the caller.
bool encodeRows(png_structp png, png_infop info, RgbaView image, png_bytep* rows, png_text* text,
                int texts) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // libpng writes nothing over a million pixels wide unless told; the game reads levels of
    // twice that, and an edited one must save.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (texts > 0) {
        png_set_text(png, info, text, texts);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Encodes the picture into the sink. False with the reason: the file's own when its write
// failed, libpng's otherwise.
bool encodeIntoSink(RgbaView image, png_text* text, int texts, PngSink& sink,
                    std::string& problem) {
    if (image.width == 0 || image.height == 0) {
        problem = "an empty picture";
        return false;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        problem = "could not be encoded (out of memory)";
        return false;
    }
    png_set_write_fn(png, &sink, writeOut, flushNothing);
    if (sink.effort == QuickPng) {
        // Each row against the one to its left, and deflate's fastest level: a level's rows of
        // few colours still shrink to a small file, in a fraction of the time.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(png, 1);
    }
    std::vector<png_bytep> rows(image.height);
    const png_bytep pixels = const_cast<png_bytep>(image.bytes);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = pixels + y * std::size_t{image.width} * 4;
    }
    const bool encoded = encodeRows(png, info, image, rows.data(), text, texts);
    png_destroy_write_struct(&png, &info);
    if (!encoded && !sink.fileFailed) {
        problem = std::string("could not be encoded (") + sink.message + ")";
    }
    return encoded;
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

} // namespace

bool encodePng(const sf::Image& image, const std::string& keyword, const std::string& text,
               std::string& bytes, std::string& problem) {
    bytes.clear();
    std::string key = keyword;
    std::string words = text;
    png_text chunk{};
    chunk.compression = PNG_TEXT_COMPRESSION_NONE;
    chunk.key = key.data();
    chunk.text = words.data();
    chunk.text_length = words.size();
    PngSink sink{&bytes, nullptr, &problem, false, SmallPng, {}};
    if (!encodeIntoSink(viewOf(image), &chunk, 1, sink, problem)) {
        bytes.clear();
        return false;
    }
    return true;
}

bool encodePngInto(RgbaView image, FileInProgress& file, std::string& problem, PngEffort effort,
                   const PictureNames& names) {
    // libpng keeps pointers to the words until the write is done: copies it may point into.
    std::string keys[] = {"Title", "Author", "Description"};
    std::string words[] = {names.title, names.author, names.description};
    std::string none;
    png_text chunks[3]{};
    int texts = 0;
    for (int i = 0; i < 3; ++i) {
        if (words[i].empty()) {
            continue;
        }
        png_text& chunk = chunks[texts++];
        chunk.compression = PNG_ITXT_COMPRESSION_NONE;
        chunk.key = keys[i].data();
        chunk.text = words[i].data();
        chunk.itxt_length = words[i].size();
        chunk.lang = none.data();
        chunk.lang_key = none.data();
    }
    std::string batch;
    PngSink sink{&batch, &file, &problem, false, effort, {}};
    if (!encodeIntoSink(image, chunks, texts, sink, problem) || !drainToFile(sink)) {
        abandonFile(file);
        return false;
    }
    return true;
}

bool pngCarriesText(const std::string& start, const std::string& keyword, const std::string& text) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (start.compare(0, 8, signature, 8) != 0) {
        return false;
    }
    const std::string wanted = keyword + '\0' + text;
    // Each chunk: its length, its type, its data and a checksum; text before the pixels is
    // all that is looked at.
    for (std::size_t at = 8; at + 8 <= start.size();) {
        const std::uint32_t length = bigEndian(start, at);
        const std::string type = start.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > start.size() - at - 8) {
            return false;
        }
        if (type == "tEXt" && start.compare(at + 8, length, wanted) == 0 &&
            length == wanted.size()) {
            return true;
        }
        at += 12 + std::size_t{length};
    }
    return false;
}
