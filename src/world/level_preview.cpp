// Drawing the preview: each pixel of the picture asks which layers of play cover its point of
// the level, from the background up, and blends them as the window does. A level drawn smaller
// averages a few such points per pixel instead of drawing it whole first.
#include "world/level_preview.h"

#include "common/state.h"
#include "resources/image_file.h"
#include "world/level.h"
#include "world/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// What play draws on one tile at the start, besides the background and the bot.
enum PreviewLayer : std::uint8_t {
    LayerWall = 1,
    LayerTrack = 2,
    LayerBall = 4,
    LayerBlock = 8,
    LayerGoal = 16,
    LayerProblem = 32, // not play's: the preview's mark
};

// Source-over, as the window blends a picture or a fill onto what is drawn already.
std::uint8_t mix(int source, int destination, int alpha) {
    return static_cast<std::uint8_t>((source * alpha + destination * (255 - alpha) + 127) / 255);
}

void blendOnto(sf::Color& under, sf::Color over) {
    under.r = mix(over.r, under.r, over.a);
    under.g = mix(over.g, under.g, over.a);
    under.b = mix(over.b, under.b, over.a);
    under.a = mix(255, under.a, over.a);
}

// The picture's pixel at (x, y), if the picture reaches there.
void blendPicture(sf::Color& under, const sf::Image& picture, int x, int y) {
    if (x >= 0 && y >= 0 && x < int(picture.getSize().x) && y < int(picture.getSize().y)) {
        blendOnto(under, picture.getPixel(x, y));
    }
}

// The colour play shows at level pixel (x, y) before the first tick.
sf::Color pointColour(const PreviewScene& scene, const PreviewArt& art, int x, int y) {
    // The window is never cleared, and it starts black.
    sf::Color colour(0, 0, 0, 255);
    // The background repeats a window's width apart and moves with the level.
    blendPicture(colour, art.background, x % windowWidth, y);
    const int column = x / tileSize;
    const int row = y / tileSize;
    const int u = x % tileSize;
    const int v = y % tileSize;
    const std::uint8_t layers = scene.layers[std::size_t(row) * scene.columns + column];
    if (layers & LayerWall) {
        blendPicture(colour, art.wall, u, v);
    }
    if (layers & LayerTrack) {
        blendOnto(colour, previewTrackFill);
    }
    if (layers & LayerBall) {
        blendPicture(colour, art.enemy, u, v);
    }
    if (layers & LayerBlock) {
        blendPicture(colour, art.block, u, v);
    }
    if (layers & LayerGoal) {
        blendOnto(colour, previewGoalFill);
    }
    blendPicture(colour, art.bot, x - scene.botX, y - scene.botY);
    return colour;
}

// Whether picture pixel (x, y), with x counted from the level's first column, shows the
// problem mark: on a frame a tenth of the tile wide, or anywhere on a tile too small to frame.
bool marked(const PreviewScene& scene, int size, std::uint64_t x, int y) {
    const std::size_t column = x / unsigned(size);
    const int row = y / size;
    if ((scene.layers[std::size_t(row) * scene.columns + column] & LayerProblem) == 0) {
        return false;
    }
    if (size < smallestFramedTile) {
        return true;
    }
    const int frame = std::max(1, size / 10);
    const int u = int(x % unsigned(size));
    const int v = y % size;
    return u < frame || v < frame || u >= size - frame || v >= size - frame;
}

} // namespace

bool loadPreviewArt(PreviewArt& art, std::string& problem) {
    const std::pair<sf::Image*, std::string> pictures[] = {
        {&art.background, assetPath("background.png")}, {&art.wall, assetPath("wall.png")},
        {&art.block, assetPath("block.png")},           {&art.enemy, assetPath("enemy.png")},
        {&art.bot, assetPath("player right.png")},
    };
    for (const auto& [image, path] : pictures) {
        std::string why;
        if (!readPngFile(path, *image, why)) {
            problem = describeImageProblem(path, why);
            return false;
        }
    }
    return true;
}

PreviewScene previewSceneOf(const sf::Image& blueprint) {
    PreviewScene scene;
    scene.columns = static_cast<int>(blueprint.getSize().x);
    scene.layers.assign(static_cast<std::size_t>(scene.columns) * levelRows, 0);
    const LevelSummary summary = checkBlueprint(blueprint).summary;
    const int rows = std::min(levelRows, static_cast<int>(blueprint.getSize().y));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < scene.columns; ++column) {
            const BlueprintTile kind = blueprintTileOf(blueprint.getPixel(column, row));
            std::uint8_t& layers = scene.layers[std::size_t(row) * scene.columns + column];
            layers = kind == BlueprintWall    ? LayerWall
                     : kind == BlueprintBlock ? LayerBlock
                     : kind == BlueprintGoal  ? LayerGoal
                                              : 0;
            if (pixelHasProblem(blueprint, summary, column, row)) {
                layers |= LayerProblem;
            }
        }
    }
    // Tracks as the loader makes them, each ball at its track's first tile, where a restart
    // puts it.
    for (const TrackRun& track : summary.tracks) {
        for (int column = track.firstColumn; column <= track.lastColumn; ++column) {
            scene.layers[std::size_t(track.row) * scene.columns + column] |= LayerTrack;
        }
        scene.layers[std::size_t(track.row) * scene.columns + track.firstColumn] |= LayerBall;
    }
    // Without a start the bot stands at the window's top-left corner, and the view is unscrolled.
    if (summary.startColumn >= 0) {
        scene.botX = summary.startColumn * tileSize;
        scene.botY = (summary.startRow - 1) * tileSize;
    }
    return scene;
}

int previewTileSize(int columns) {
    return std::clamp(int(maxPreviewWidth) / std::max(1, columns), 1, tileSize);
}

int previewPictureCount(int columns) {
    return std::max(1, (columns + int(maxPreviewWidth) - 1) / int(maxPreviewWidth));
}

sf::Image drawPreviewPicture(const PreviewScene& scene, const PreviewArt& art, int index) {
    const int size = previewTileSize(scene.columns);
    // Only a level drawn at a pixel a tile takes more than one picture.
    const int firstColumn = index * int(maxPreviewWidth);
    const int columns = std::min(scene.columns - firstColumn, int(maxPreviewWidth));
    const unsigned width = unsigned(columns * size);
    const unsigned height = unsigned(levelRows * size);
    sf::Image preview;
    preview.create(width, height);
    if (size == tileSize) {
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                preview.setPixel(x, y,
                                 marked(scene, size, x, int(y))
                                     ? previewProblemMark
                                     : pointColour(scene, art, int(x), int(y)));
            }
        }
        return preview;
    }

    // Drawn smaller: each pixel averages a grid of points spread over the part of the level
    // it covers; more points would only blur what is too small to see anyway.
    const std::uint64_t levelPixels = std::uint64_t(scene.columns) * tileSize;
    const int levelHeight = levelRows * tileSize;
    const int samples = std::min(4, int(std::ceil(double(tileSize) / size)));
    const double step = double(tileSize) / size; // level pixels a picture pixel covers
    const std::uint64_t firstX = std::uint64_t(firstColumn) * size;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            if (marked(scene, size, firstX + x, int(y))) {
                preview.setPixel(x, y, previewProblemMark);
                continue;
            }
            int sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < samples; ++j) {
                const int levelY = std::min(levelHeight - 1, int((y + (j + 0.5) / samples) * step));
                for (int i = 0; i < samples; ++i) {
                    const auto levelX = static_cast<int>(std::min<double>(
                        double(levelPixels - 1), (firstX + x + (i + 0.5) / samples) * step));
                    const sf::Color c = pointColour(scene, art, levelX, levelY);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                }
            }
            const int count = samples * samples;
            preview.setPixel(x, y,
                             sf::Color(std::uint8_t((sum[0] + count / 2) / count),
                                       std::uint8_t((sum[1] + count / 2) / count),
                                       std::uint8_t((sum[2] + count / 2) / count),
                                       std::uint8_t((sum[3] + count / 2) / count)));
        }
    }
    return preview;
}
