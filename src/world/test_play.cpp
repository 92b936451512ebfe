// Where test-play from a column starts and the picture it plays: the column read from the top
// down for the first solid tile with room for the bot, and one copy of the picture with its start
// pixels moved, found in the level's rows alone so the widest level copies in one pass.
#include "world/test_play.h"

#include "world/legend.h"
#include "world/level.h"

#include <algorithm>
#include <cstdint>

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
    // The level's rows lie first, one after another; most pixels fail the blue test at once.
    const std::size_t pixels = std::size_t(levelRowsOf(picture)) * picture.width;
    const unsigned char* p = picture.bytes;
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        if (p[2] == startColor.b &&
            blueprintTileOf(sf::Color(p[0], p[1], p[2], p[3])) == BlueprintStart) {
            image.setPixel(unsigned(i % picture.width), unsigned(i / picture.width), emptyColor);
        }
    }
    image.setPixel(unsigned(start->column), unsigned(start->row), startColor);
    return image;
}
