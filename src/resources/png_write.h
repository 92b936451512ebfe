// Writing pictures: an image encoded as PNG by libpng with a text chunk that marks who wrote
// it, and the check that finds that mark again in an existing file's first bytes.
#pragma once

#include <SFML/Graphics/Image.hpp>
#include <string>

// Encodes `image` as an 8-bit RGBA PNG into `bytes`, with a tEXt chunk `keyword` = `text`
// before the pixels. False with the reason in `problem`.
bool encodePng(const sf::Image& image, const std::string& keyword, const std::string& text,
               std::string& bytes, std::string& problem);
// Whether `start`, the first bytes of a file, is a PNG whose chunks before its pixels hold
// a tEXt chunk `keyword` = `text`.
bool pngCarriesText(const std::string& start, const std::string& keyword, const std::string& text);
