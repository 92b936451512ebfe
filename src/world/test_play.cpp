// Where test-play from a column starts and the picture it plays: the column read from the top
// down for the first solid tile with room for the bot, and one copy of the picture with its start
// pixels moved, found in the level's rows alone so the widest level copies in one pass.
#include "world/test_play.h"

#include "world/legend.h"
#include "world/level.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

BlueprintTile tileAt(const RgbaView& picture, int column, int row) {
    const unsigned char* p =
        picture.bytes + (std::size_t(row) * picture.width + std::size_t(column)) * 4;
    return blueprintTileOf(sf::Color(p[0], p[1], p[2], p[3]));
}

bool isSolid(BlueprintTile tile) {
    return tile == BlueprintWall || tile == BlueprintBlock;
}

bool isFree(BlueprintTile tile) {
    return tile == BlueprintEmpty || tile == BlueprintStart;
}

int levelRowsOf(const RgbaView& picture) {
    return std::min(levelRows, static_cast<int>(picture.height));
}

} // namespace

bool columnStandPlace(const RgbaView& picture, int column, TilePlace& start) {
    if (column < 0 || column >= static_cast<int>(picture.width)) {
        return false;
    }
    for (int row = 2; row < levelRowsOf(picture); ++row) {
        if (isSolid(tileAt(picture, column, row)) && isFree(tileAt(picture, column, row - 1)) &&
            isFree(tileAt(picture, column, row - 2))) {
            start = {column, row - 1};
            return true;
        }
    }
    return false;
}

sf::Image testPlayPicture(const RgbaView& picture, const TilePlace* start) {
    sf::Image image;
    if (picture.width == 0 || picture.height == 0) {
        return image;
    }
    image.create(picture.width, picture.height, picture.bytes);
    if (start == nullptr || start->column < 0 || start->column >= static_cast<int>(picture.width) ||
        start->row < 0 || start->row >= levelRowsOf(picture)) {
        return image;
    }
    // The level's rows lie first, one after another. A pixel is read as a start on the start's
    // exact colour with any alpha but none (blueprintTileOf): one compare of four bytes.
    const unsigned char rgbBytes[4] = {0xff, 0xff, 0xff, 0};
    const unsigned char startBytes[4] = {startColor.r, startColor.g, startColor.b, 0};
    std::uint32_t rgbMask, startRgb;
    std::memcpy(&rgbMask, rgbBytes, 4);
    std::memcpy(&startRgb, startBytes, 4);
    const std::size_t pixels = std::size_t(levelRowsOf(picture)) * picture.width;
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t value;
        std::memcpy(&value, picture.bytes + i * 4, 4);
        if ((value & rgbMask) == startRgb && (value & ~rgbMask) != 0) {
            image.setPixel(unsigned(i % picture.width), unsigned(i / picture.width), emptyColor);
        }
    }
    image.setPixel(unsigned(start->column), unsigned(start->row), startColor);
    return image;
}
