// The names in a picture's text chunks: the parse of one chunk, shared by the picture reader
// (which hands over the chunks libpng meets) and by the walk over a file's chunks that a list
// of levels uses to learn titles without decoding dozens of pictures.
#include "resources/picture_names.h"

#include "resources/image_file.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// The length of the well-formed UTF-8 character at text[at], or 0 when none starts there
// (overlong forms, surrogates and values past U+10FFFF are not well formed).
std::size_t utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned c = byte(at);
    const auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    if (c < 0x80) {
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        return continuation(at + 1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned second = byte(at + 1);
        if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F)) {
            return 0;
        }
        return continuation(at + 1) && continuation(at + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned second = byte(at + 1);
        if ((c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F)) {
            return 0;
        }
        return continuation(at + 1) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

// The text kept as a name: whole UTF-8 with no control byte but a tab, cut to
// maxPictureNameBytes at a character boundary. False when it is not such text, even past the
// cut: a chunk that is partly garbage is damage, not a name.
bool keptName(const std::string& text, std::string& kept) {
    kept.clear();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(text, at);
        const auto c = static_cast<unsigned char>(text[at]);
        if (length == 0 || (c < 0x20 && c != '\t') || c == 0x7F) {
            return false;
        }
        // Once one character does not fit, none after it is kept either.
        if (kept.size() == at && at + length <= maxPictureNameBytes) {
            kept.append(text, at, length);
        }
        at += length;
    }
    return true;
}

std::string latin1ToUtf8(const unsigned char* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] < 0x80) {
            text += static_cast<char>(data[i]);
        } else {
            text += static_cast<char>(0xC0 | data[i] >> 6);
            text += static_cast<char>(0x80 | (data[i] & 0x3F));
        }
    }
    return text;
}

// Where the NUL that ends the field starting at `from` lies, or `size` when there is none.
std::size_t fieldEnd(const unsigned char* data, std::size_t size, std::size_t from) {
    const void* nul = from < size ? std::memchr(data + from, 0, size - from) : nullptr;
    return nul == nullptr ? size : static_cast<const unsigned char*>(nul) - data;
}

std::string* slotFor(const unsigned char* keyword, std::size_t length, PictureNames& names) {
    const std::string key(reinterpret_cast<const char*>(keyword), length);
    if (key == "Title") {
        return &names.title;
    }
    if (key == "Author") {
        return &names.author;
    }
    if (key == "Description") {
        return &names.description;
    }
    return nullptr;
}

std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

// Reads exactly `size` bytes at the file's offset; false at the end or on an error.
bool readExactly(int fd, unsigned char* out, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, out, size);
        if (got <= 0) {
            return false;
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool operator==(const PictureNames& a, const PictureNames& b) {
    return a.title == b.title && a.author == b.author && a.description == b.description;
}

bool hasAnyName(const PictureNames& names) {
    return !names.title.empty() || !names.author.empty() || !names.description.empty();
}

bool takeNameChunk(const char* type, const unsigned char* data, std::size_t size,
                   PictureNames& names) {
    const bool latin1 = std::memcmp(type, "tEXt", 4) == 0;
    if ((!latin1 && std::memcmp(type, "iTXt", 4) != 0) || size > maxNameChunkBytes) {
        return false;
    }
    const std::size_t keyEnd = fieldEnd(data, size, 0);
    std::string* slot = slotFor(data, keyEnd, names);
    if (keyEnd == size || slot == nullptr || !slot->empty()) {
        return false;
    }
    std::string text;
    if (latin1) {
        // A tEXt chunk's text holds no NUL.
        if (fieldEnd(data, size, keyEnd + 1) != size) {
            return false;
        }
        text = latin1ToUtf8(data + keyEnd + 1, size - keyEnd - 1);
    } else {
        // Keyword, compression flag and method, language tag, translated keyword, text; only
        // uncompressed text is read, so no name is ever inflated.
        const std::size_t flag = keyEnd + 1;
        if (flag + 2 > size || data[flag] != 0) {
            return false;
        }
        const std::size_t languageEnd = fieldEnd(data, size, flag + 2);
        const std::size_t translatedEnd = fieldEnd(data, size, languageEnd + 1);
        if (translatedEnd >= size || fieldEnd(data, size, translatedEnd + 1) != size) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data) + translatedEnd + 1,
                    size - translatedEnd - 1);
    }
    std::string kept;
    if (!keptName(text, kept) || kept.empty()) {
        return false;
    }
    *slot = kept;
    return true;
}

bool readPngNames(const std::string& path, PictureNames& names, std::string& problem) {
    names = PictureNames();
    unsigned width = 0;
    unsigned height = 0;
    if (!readPngHeader(path, width, height, problem)) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // Replaced by something else since the door let it in: a file with no names.
        if (fd >= 0) {
            ::close(fd);
        }
        return true;
    }
    // Past the signature, each chunk: its length, its type, its data and a CRC of type and data.
    off_t at = 8;
    std::vector<unsigned char> data;
    unsigned char head[8];
    while (::lseek(fd, at, SEEK_SET) == at && readExactly(fd, head, sizeof head)) {
        const std::uint32_t length = bigEndian(head);
        const char* type = reinterpret_cast<const char*>(head + 4);
        if (length > 0x7FFFFFFFu || std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        const bool text = std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
        if (text && length <= maxNameChunkBytes) {
            data.resize(length + 4);
            if (!readExactly(fd, data.data(), data.size())) {
                break;
            }
            uLong crc = crc32(0L, head + 4, 4);
            crc = crc32(crc, data.data(), static_cast<uInt>(length));
            if (crc == bigEndian(data.data() + length)) {
                takeNameChunk(type, data.data(), length, names);
            }
        }
        at += off_t{12} + length;
    }
    ::close(fd);
    problem.clear();
    return true;
}
