// Writing pictures: an image encoded as PNG by libpng, into memory with a text chunk that marks
// who wrote it, or straight into a file being written whole with its pixels and its names; and
// the check that finds that mark again in an existing file's first bytes.
#pragma once

#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/picture_names.h"

#include <SFML/Graphics/Image.hpp>
#include <string>

// Encodes `image` as an 8-bit RGBA PNG into `bytes`, with a tEXt chunk `keyword` = `text`
// before the pixels. False with the reason in `problem`.
bool encodePng(const sf::Image& image, const std::string& keyword, const std::string& text,
               std::string& bytes, std::string& problem);
// How hard the encoder works at making the file small.
enum PngEffort {
    SmallPng, // a file to keep: the smallest libpng's defaults make
    QuickPng  // a file that must be written before the program ends: a little larger, soon done
};
// Encodes the pixels `image` as an 8-bit RGBA PNG into `file` as the bytes are made, its
// samples exactly as given: no text but the `names` it is given (each as an uncompressed UTF-8
// iTXt chunk, Title, Author and Description, before the pixels), and no gamma or colour profile
// chunk that would let another program shift its colours. False with the reason in `problem`, the
// file then abandoned; `file` is left open on success, for its writer to finish.
bool encodePngInto(RgbaView image, FileInProgress& file, std::string& problem,
                   PngEffort effort = SmallPng, const PictureNames& names = PictureNames());
// Whether `start`, the first bytes of a file, is a PNG whose chunks before its pixels hold
// a tEXt chunk `keyword` = `text`.
bool pngCarriesText(const std::string& start, const std::string& keyword, const std::string& text);
