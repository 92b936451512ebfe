// Blueprints painted pixel by pixel, as an image editor's pencil would.
#include "support/painting.h"

// Every place starts in the canvas colour, and the listed pixels are then set in order, so a place
// listed twice ends with the colour listed last.
sf::Image paint(unsigned width, unsigned height, const std::vector<TilePixel>& pixels,
                sf::Color canvas) {
    sf::Image image;
    image.create(width, height, canvas);
    for (const TilePixel& p : pixels) {
        image.setPixel(p.column, p.row, p.colour);
    }
    return image;
}

// Both ends are included: from 3 to 5 in row 2 gives the three pixels (3, 2), (4, 2) and (5, 2);
// from past to gives none.
std::vector<TilePixel> run(unsigned from, unsigned to, unsigned row, sf::Color colour) {
    std::vector<TilePixel> pixels;
    for (unsigned c = from; c <= to; ++c) {
        pixels.push_back({c, row, colour});
    }
    return pixels;
}

// The parts are concatenated in the order given, so any pixel in a later part overrides an earlier
// one at the same place when painted.
std::vector<TilePixel> join(std::initializer_list<std::vector<TilePixel>> parts) {
    std::vector<TilePixel> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
