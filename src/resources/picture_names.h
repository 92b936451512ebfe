// The names a picture carries in its standard text chunks: a level's Title, Author and a
// one-line Description, read from tEXt (Latin-1) and uncompressed iTXt (UTF-8) alike, kept
// as UTF-8, and read from a file by its chunks alone, its pixels never inflated.
#pragma once

#include <cstddef>
#include <string>

// The most bytes of UTF-8 a name keeps; a longer one is cut at a character boundary.
constexpr std::size_t maxPictureNameBytes = 200;
// A text chunk with more data than this is no name (nobody's one-line hint runs to pages)
// and is passed over unread.
constexpr std::size_t maxNameChunkBytes = 4096;

// A picture's names, each UTF-8 and at most maxPictureNameBytes; "" for one it lacks.
struct PictureNames {
    std::string title;
    std::string author;
    std::string description;
};
bool operator==(const PictureNames& a, const PictureNames& b);
bool hasAnyName(const PictureNames& names);

// Takes the names from one chunk of type `type` (four letters) and its data, when it is a
// well-formed tEXt or uncompressed iTXt chunk with the keyword Title, Author or Description
// and that name is not set yet: the first chunk of a key wins. Anything else (another chunk,
// another keyword, no NUL after the keyword, compressed text, UTF-8 that is not whole, a
// control byte other than a tab) is passed over, never an error. Returns whether it took one.
bool takeNameChunk(const char* type, const unsigned char* data, std::size_t size,
                   PictureNames& names);

// Reads the names of the PNG at path by walking its chunks, each name's chunk checked against
// its CRC and the picture data skipped unread. The file is let in by the door readPngHeader
// keeps (a regular file, under the size cap, a PNG with a sane header); past that, a chunk
// that is cut or damaged ends the walk with the names found so far. False with readPngFile's
// words in `problem` only when the door refuses the file.
bool readPngNames(const std::string& path, PictureNames& names, std::string& problem);
