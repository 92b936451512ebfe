// make_art: draws every picture the game loads, pixel by pixel, and writes them as PNG
// into the folder given as the first argument (default "assets"); `make_art --icons DIR`
// writes the installed application icons instead. The output is fully deterministic.
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Colour = sf::Color;

const float pi = 3.14159265358979f;
const Colour clear(0, 0, 0, 0);

// ---------------------------------------------------------------------------------------------
// Small drawing helpers

int clampByte(float v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

Colour rgb(int r, int g, int b, int a = 255) {
    return Colour(static_cast<sf::Uint8>(r), static_cast<sf::Uint8>(g), static_cast<sf::Uint8>(b),
                  static_cast<sf::Uint8>(a));
}

Colour lerpColour(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return rgb(clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
               clampByte(a.b + (b.b - a.b) * t), clampByte(a.a + (b.a - a.a) * t));
}

float smoothStep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Integer hash: stable across compilers, unlike the standard distributions.
std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    h ^= static_cast<std::uint32_t>(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 16)) * 0x165667B1u;
    return h ^ (h >> 15);
}

float hash01(int x, int y, std::uint32_t seed) {
    return static_cast<float>(hash(x, y, seed) & 0xFFFFu) / 65535.0f;
}

bool inImage(const sf::Image& img, int x, int y) {
    sf::Vector2u size = img.getSize();
    return x >= 0 && y >= 0 && x < static_cast<int>(size.x) && y < static_cast<int>(size.y);
}

void put(sf::Image& img, int x, int y, Colour c) {
    if (inImage(img, x, y)) {
        img.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), c);
    }
}

Colour get(const sf::Image& img, int x, int y) {
    if (!inImage(img, x, y)) {
        return clear;
    }
    return img.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// Source-over compositing, so translucent layers (clouds, shadows) stack correctly.
void blend(sf::Image& img, int x, int y, Colour src) {
    if (!inImage(img, x, y) || src.a == 0) {
        return;
    }
    Colour dst = get(img, x, y);
    float sa = src.a / 255.0f;
    float da = dst.a / 255.0f;
    float outA = sa + da * (1.0f - sa);
    if (outA <= 0.0f) {
        put(img, x, y, clear);
        return;
    }
    auto channel = [&](sf::Uint8 s, sf::Uint8 d) {
        return clampByte((s * sa + d * da * (1.0f - sa)) / outA);
    };
    put(img, x, y,
        rgb(channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b),
            clampByte(outA * 255.0f)));
}

void fillRect(sf::Image& img, int x0, int y0, int w, int h, Colour c) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            put(img, x, y, c);
        }
    }
}

void drawLine(sf::Image& img, int x0, int y0, int x1, int y1, Colour c) {
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        put(img, x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Pixel centres sit on integer coordinates, so a circle centred on x.5 is symmetric.
bool insideCircle(int x, int y, float cx, float cy, float r) {
    float dx = x - cx;
    float dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

bool insideRoundRect(int x, int y, int x0, int y0, int x1, int y1, int r) {
    if (x < x0 || x > x1 || y < y0 || y > y1) {
        return false;
    }
    int cx = std::clamp(x, x0 + r, x1 - r);
    int cy = std::clamp(y, y0 + r, y1 - r);
    int dx = x - cx;
    int dy = y - cy;
    return dx * dx + dy * dy <= r * r + r;
}

// The four tones every machine part is shaded with: dark rim, lit top-left, shaded bottom-right.
struct Palette {
    Colour border;
    Colour light;
    Colour mid;
    Colour dark;
};

// Fills the pixels for which inside(x, y) holds with a crisp bevel: a one-pixel rim, then a
// light band where the shape faces up or left and a dark band where it faces down or right.
template <typename Shape> void shadeShape(sf::Image& img, Shape inside, const Palette& pal) {
    sf::Vector2u size = img.getSize();
    for (int y = 0; y < static_cast<int>(size.y); ++y) {
        for (int x = 0; x < static_cast<int>(size.x); ++x) {
            if (!inside(x, y)) {
                continue;
            }
            Colour c = pal.mid;
            if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) {
                c = pal.border;
            } else if (!inside(x, y - 2) || !inside(x - 2, y)) {
                c = pal.light;
            } else if (!inside(x, y + 2) || !inside(x + 2, y)) {
                c = pal.dark;
            }
            put(img, x, y, c);
        }
    }
}

void shadeRoundRect(sf::Image& img, int x0, int y0, int x1, int y1, int r, const Palette& pal) {
    shadeShape(
        img, [=](int x, int y) { return insideRoundRect(x, y, x0, y0, x1, y1, r); }, pal);
}

sf::Image blankImage(unsigned w, unsigned h) {
    sf::Image img;
    img.create(w, h, clear);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Shared palette: steel for the robot's frame, a strong blue for its shell, warm browns for wood.

const Colour outlineDark = rgb(26, 28, 38);
const Palette steel{outlineDark, rgb(226, 231, 240), rgb(184, 193, 208), rgb(138, 148, 168)};
const Palette darkSteel{outlineDark, rgb(132, 138, 154), rgb(96, 102, 118), rgb(70, 74, 88)};
const Palette shell{outlineDark, rgb(96, 160, 232), rgb(48, 110, 194), rgb(32, 76, 146)};

const Colour woodMain = rgb(125, 75, 0);
const Colour woodGrain = rgb(110, 64, 0);
const Colour woodSeam = rgb(84, 48, 0);
const Colour woodFrame = rgb(98, 57, 2);
const Colour woodFrameLight = rgb(150, 96, 24);
const Colour woodFrameDark = rgb(72, 41, 0);
const Colour woodBrace = rgb(146, 92, 14);
const Colour woodOutline = rgb(50, 27, 0);

// ---------------------------------------------------------------------------------------------
// Tiles

sf::Image drawWall() {
    const int size = 30;
    sf::Image img = blankImage(size, size);
    const Colour mortar = rgb(18, 19, 26);
    const Colour stone = rgb(62, 66, 80);
    const Colour stoneLight = rgb(98, 104, 122);
    const Colour stoneDark = rgb(38, 41, 52);
    // Two courses of bricks; the lower course is offset by half a brick so rows of walls
    // read as masonry, and the joints fall on the tile edge so neighbours line up.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool upper = y < 15;
            int by = upper ? y : y - 15;
            int bx = upper ? x % 15 : (x + 7) % 15;
            Colour c = stone;
            if (by == 14 || bx == 14) {
                c = mortar;
            } else if (by == 0 || bx == 0) {
                c = stoneLight;
            } else if (by == 13 || bx == 13) {
                c = stoneDark;
            } else {
                // Sparse speckle keeps large wall areas from looking flat.
                float n = hash01(x, y, 7);
                if (n < 0.12f) {
                    c = lerpColour(stone, stoneDark, 0.45f);
                } else if (n > 0.92f) {
                    c = lerpColour(stone, stoneLight, 0.35f);
                }
            }
            put(img, x, y, c);
        }
    }
    return img;
}

// A wooden crate of any size, so the one the robot carries matches the block tile.
void drawCrate(sf::Image& img, int ox, int oy, int size) {
    int frame = std::max(2, static_cast<int>(std::lround(size * 4.0 / 30.0)));
    int inner = size - 2 * frame;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour c = woodMain;
            bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            bool inFrame = x < frame || y < frame || x >= size - frame || y >= size - frame;
            if (edge) {
                c = woodOutline;
            } else if (inFrame) {
                c = woodFrame;
                if (y == 1 || x == 1) {
                    c = woodFrameLight;
                } else if (y == size - 2 || x == size - 2) {
                    c = woodFrameDark;
                } else if ((x == frame - 1 || y == frame - 1) && x >= frame - 1 && y >= frame - 1 &&
                           x <= size - frame && y <= size - frame) {
                    // The top and left frame bars cast a thin shadow onto the planks.
                    c = woodFrameDark;
                }
            } else {
                int u = x - frame;
                int v = y - frame;
                int brace = u + v - (inner - 1);
                int braceHalf = std::max(1, frame - 1);
                int plankHeight = std::max(3, inner / 3);
                if (std::abs(brace) <= braceHalf) {
                    c = std::abs(brace) == braceHalf ? woodGrain : woodBrace;
                    if (brace == -braceHalf) {
                        c = lerpColour(woodBrace, rgb(255, 220, 150), 0.25f);
                    }
                } else if (std::abs(brace) == braceHalf + 1) {
                    c = woodSeam;
                } else if (v % plankHeight == plankHeight - 1 && v < inner - 1) {
                    c = woodSeam;
                } else if (hash01(x / 3, y, 11) < 0.18f) {
                    // Short horizontal grain streaks run along each plank.
                    c = woodGrain;
                }
            }
            put(img, ox + x, oy + y, c);
        }
    }
    if (size >= 24) {
        const Colour nail = rgb(64, 62, 60);
        const Colour nailShine = rgb(180, 176, 168);
        int n = frame / 2;
        for (int cy : {n, size - 1 - n}) {
            for (int cx : {n, size - 1 - n}) {
                put(img, ox + cx, oy + cy, nail);
                put(img, ox + cx - 1, oy + cy - 1, nailShine);
            }
        }
    }
}

sf::Image drawBlock() {
    sf::Image img = blankImage(30, 30);
    drawCrate(img, 0, 0, 30);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Spike ball

sf::Image drawEnemy() {
    const int size = 30;
    const float centre = 14.5f;
    const float bodyRadius = 9.6f;
    sf::Image img = blankImage(size, size);

    // Eight spikes, the diagonal ones longer so the ball fills its square. The minimum half
    // width keeps each tip two pixels wide, which reads sharper than a lone pixel.
    auto insideSpike = [&](int x, int y) {
        float dx = x - centre;
        float dy = y - centre;
        float dist = std::sqrt(dx * dx + dy * dy);
        float angle = std::atan2(dy, dx);
        int index = static_cast<int>(std::lround(angle / (pi / 4.0f)));
        float offset = angle - index * (pi / 4.0f);
        float along = dist * std::cos(offset);
        float across = std::abs(dist * std::sin(offset));
        float tip = (index % 2 == 0) ? 14.9f : 17.6f;
        const float base = 7.0f;
        if (along < base || along > tip) {
            return false;
        }
        float halfWidth = std::max(0.6f, 3.6f * (tip - along) / (tip - base));
        return across <= halfWidth;
    };
    const Palette spikePal{rgb(52, 0, 6), rgb(255, 150, 130), rgb(196, 28, 34), rgb(128, 6, 14)};
    shadeShape(img, insideSpike, spikePal);

    // The body is lit from the top left in four flat bands, for a crisp sphere.
    const Colour rim = rgb(52, 0, 6);
    const Colour bands[] = {rgb(142, 10, 18), rgb(200, 28, 32), rgb(232, 52, 48),
                            rgb(255, 112, 98)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!insideCircle(x, y, centre, centre, bodyRadius)) {
                continue;
            }
            if (!insideCircle(x, y, centre, centre, bodyRadius - 1.0f)) {
                put(img, x, y, rim);
                continue;
            }
            float nx = (x - centre) / bodyRadius;
            float ny = (y - centre) / bodyRadius;
            float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            float light = -0.5f * nx - 0.55f * ny + 0.67f * nz;
            int band = light < 0.2f ? 0 : light < 0.55f ? 1 : light < 0.85f ? 2 : 3;
            put(img, x, y, bands[band]);
        }
    }
    fillRect(img, 9, 8, 2, 2, rgb(255, 214, 200));
    put(img, 11, 8, rgb(255, 170, 150));

    // Angry face: brows slanting down to the middle, narrow eyes, clenched teeth.
    const Colour eyeWhite = rgb(255, 240, 228);
    const Colour ink = rgb(30, 0, 4);
    fillRect(img, 10, 13, 3, 3, eyeWhite);
    fillRect(img, 17, 13, 3, 3, eyeWhite);
    fillRect(img, 11, 14, 2, 2, ink);
    fillRect(img, 17, 14, 2, 2, ink);
    drawLine(img, 9, 10, 13, 12, ink);
    drawLine(img, 9, 11, 13, 13, ink);
    drawLine(img, 20, 10, 16, 12, ink);
    drawLine(img, 20, 11, 16, 13, ink);
    fillRect(img, 11, 18, 8, 3, ink);
    for (int x = 11; x < 19; x += 2) {
        put(img, x, 18, eyeWhite);
        put(img, x + 1, 20, eyeWhite);
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Backdrop

const int backWidth = 1200;
const int backHeight = 660;

// Every x-dependent term is periodic in backWidth, so the picture tiles side by side.
float wave(float x, int k, float phase) {
    return std::sin(2.0f * pi * k * x / backWidth + phase);
}

// Signed horizontal offset from cx to x, taking the shorter way round the seam.
float wrappedDx(float x, float cx) {
    float d = std::fmod(x - cx, static_cast<float>(backWidth));
    if (d > backWidth / 2.0f) {
        d -= backWidth;
    } else if (d < -backWidth / 2.0f) {
        d += backWidth;
    }
    return d;
}

// A 4x4 ordered dither; its period divides the width, so it tiles too.
float bayer(int x, int y) {
    static const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (matrix[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
}

Colour dither(float r, float g, float b, int x, int y) {
    float d = bayer(x, y);
    return rgb(clampByte(r + d), clampByte(g + d), clampByte(b + d));
}

struct Ridge {
    float baseY;
    float sharpness; // how much of the ridge comes from folded (peaked) waves
    int seed;
    Colour top;    // colour at the height of the peaks
    Colour bottom; // colour lower down, lost in haze
    float fadeDepth;
};

float ridgeHeight(const Ridge& ridge, float x) {
    float h = 0.0f;
    float amplitude = 38.0f;
    for (int k : {2, 3, 5, 8, 13}) {
        float phase = hash01(k, ridge.seed, 3) * 2.0f * pi;
        float smooth = wave(x, k, phase);
        // Folding a sine gives sharp peaks; blend it in for mountains, leave it out for hills.
        float peaked = 1.0f - 2.0f * std::abs(wave(x, k, phase));
        h += amplitude * ((1.0f - ridge.sharpness) * smooth + ridge.sharpness * peaked);
        amplitude *= 0.55f;
    }
    return ridge.baseY - h;
}

struct Cloud {
    float x;
    float y;
    float width;
};

float cloudDensity(const std::vector<Cloud>& clouds, float x, float y) {
    float density = 0.0f;
    for (const Cloud& cloud : clouds) {
        float dx = wrappedDx(x, cloud.x);
        if (std::abs(dx) > cloud.width * 1.5f) {
            continue;
        }
        // Each cloud is a few puffs along a flat base.
        for (int puff = 0; puff < 4; ++puff) {
            float px = (puff - 1.5f) * cloud.width * 0.3f;
            float py = (puff == 1 || puff == 2) ? -cloud.width * 0.09f : 0.0f;
            float rx = cloud.width * 0.32f;
            float ry = cloud.width * 0.16f;
            float ux = dx - px;
            float uy = y - cloud.y - py;
            density += std::exp(-(ux * ux) / (rx * rx) - (uy * uy) / (ry * ry));
        }
    }
    return density;
}

sf::Image drawBackground() {
    sf::Image img = blankImage(backWidth, backHeight);
    const Colour skyTop = rgb(128, 174, 222);
    const Colour skyHorizon = rgb(214, 228, 240);
    const float horizonY = 470.0f;

    std::vector<Cloud> clouds;
    for (int i = 0; i < 9; ++i) {
        float x = (i + 0.3f * hash01(i, 1, 21)) * backWidth / 9.0f;
        float y = 70.0f + 170.0f * hash01(i, 2, 21);
        float width = 90.0f + 90.0f * hash01(i, 3, 21);
        clouds.push_back({x, y, width});
    }

    const Ridge ridges[] = {
        {330.0f, 0.7f, 1, rgb(176, 192, 216), rgb(198, 212, 230), 160.0f},
        {430.0f, 0.35f, 2, rgb(146, 168, 198), rgb(176, 194, 216), 150.0f},
        {540.0f, 0.0f, 3, rgb(116, 146, 172), rgb(134, 162, 186), 130.0f},
    };

    for (int x = 0; x < backWidth; ++x) {
        float fx = static_cast<float>(x);
        float crest[3];
        for (int i = 0; i < 3; ++i) {
            crest[i] = ridgeHeight(ridges[i], fx);
        }
        for (int y = 0; y < backHeight; ++y) {
            float fy = static_cast<float>(y);
            float t = std::pow(std::clamp(fy / horizonY, 0.0f, 1.0f), 1.3f);
            Colour sky = lerpColour(skyTop, skyHorizon, t);
            float r = sky.r;
            float g = sky.g;
            float b = sky.b;

            float cloud = smoothStep(0.45f, 0.9f, cloudDensity(clouds, fx, fy)) * 0.6f;
            if (cloud > 0.0f) {
                float shadeBelow = smoothStep(0.9f, 1.8f, cloudDensity(clouds, fx, fy - 6.0f));
                Colour puff = lerpColour(rgb(226, 232, 242), rgb(250, 252, 255), shadeBelow);
                r += (puff.r - r) * cloud;
                g += (puff.g - g) * cloud;
                b += (puff.b - b) * cloud;
            }

            // Each layer covers the ones behind it; a soft one-pixel edge avoids stair steps.
            for (int i = 0; i < 3; ++i) {
                float cover = std::clamp(fy + 0.5f - crest[i], 0.0f, 1.0f);
                if (cover <= 0.0f) {
                    continue;
                }
                // Shading by height, not by distance from the crest, avoids vertical streaks.
                float depth = (fy - ridges[i].baseY + 60.0f) / ridges[i].fadeDepth;
                Colour land = lerpColour(ridges[i].top, ridges[i].bottom, depth);
                r += (land.r - r) * cover;
                g += (land.g - g) * cover;
                b += (land.b - b) * cover;
            }
            put(img, x, y, dither(r, g, b, x, y));
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Logo

// Letters on an 8 x 10 grid with two-cell strokes; '#' is filled.
const char* const letterK[10] = {"##....##", "##...##.", "##..##..", "##.##...", "####....",
                                 "####....", "##.##...", "##..##..", "##...##.", "##....##"};
const char* const letterE[10] = {"########", "########", "##......", "##......", "######..",
                                 "######..", "##......", "##......", "########", "########"};
const char* const letterL[10] = {"##......", "##......", "##......", "##......", "##......",
                                 "##......", "##......", "##......", "########", "########"};
const char* const letterV[10] = {"##....##", "##....##", "##....##", "##....##", ".##..##.",
                                 ".##..##.", ".##..##.", "..####..", "..####..", "...##..."};
const char* const letterA[10] = {"..####..", ".######.", "##....##", "##....##", "##....##",
                                 "########", "########", "##....##", "##....##", "##....##"};
const char* const letterN[10] = {"##....##", "###...##", "####..##", "#####.##", "##.##.##",
                                 "##.##.##", "##.#####", "##..####", "##...###", "##....##"};

const int glyphCols = 8;
const int glyphRows = 10;
const int cell = 10;

bool glyphCell(const char* const* glyph, int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= glyphCols || cy >= glyphRows) {
        return false;
    }
    return glyph[cy][cx] == '#';
}

// Chamfers outside corners and fills inside corners, so the block letters get clean
// diagonals instead of stair steps.
bool glyphPixel(const char* const* glyph, int px, int py) {
    const int cut = 4;
    int cx = px / cell;
    int cy = py / cell;
    int u = px % cell;
    int v = py % cell;
    int uFar = cell - 1 - u;
    int vFar = cell - 1 - v;
    auto at = [&](int dx, int dy) { return glyphCell(glyph, cx + dx, cy + dy); };
    if (at(0, 0)) {
        if (!at(-1, 0) && !at(0, -1) && !at(-1, -1) && u + v < cut) {
            return false;
        }
        if (!at(1, 0) && !at(0, -1) && !at(1, -1) && uFar + v < cut) {
            return false;
        }
        if (!at(-1, 0) && !at(0, 1) && !at(-1, 1) && u + vFar < cut) {
            return false;
        }
        if (!at(1, 0) && !at(0, 1) && !at(1, 1) && uFar + vFar < cut) {
            return false;
        }
        return true;
    }
    return (at(-1, 0) && at(0, -1) && u + v < cut) || (at(1, 0) && at(0, -1) && uFar + v < cut) ||
           (at(-1, 0) && at(0, 1) && u + vFar < cut) || (at(1, 0) && at(0, 1) && uFar + vFar < cut);
}

sf::Image drawTitle() {
    const char* const* const word[] = {letterK, letterE, letterL, letterV,
                                       letterA, letterN, letterE};
    const int letters = 7;
    const int gap = 10;
    // L is open at its top right and V at its bottom left; pulling V in one cell closes
    // the hole that would otherwise split the word in two.
    const int kernBefore[letters] = {0, 0, 0, -cell, 0, 0, 0};
    const int border = 3;
    const int shadow = 4;
    const int glyphW = glyphCols * cell;
    const int glyphH = glyphRows * cell;
    int textW = letters * glyphW + (letters - 1) * gap;
    for (int kern : kernBefore) {
        textW += kern;
    }
    const int width = 620;
    const int height = glyphH + 2 * border + shadow;
    const int left = (width - (textW + 2 * border + shadow)) / 2 + border;
    const int top = border;

    std::vector<char> mask(static_cast<size_t>(width * height), 0);
    int gx = left;
    for (int i = 0; i < letters; ++i) {
        gx += kernBefore[i];
        for (int py = 0; py < glyphH; ++py) {
            for (int px = 0; px < glyphW; ++px) {
                if (glyphPixel(word[i], px, py)) {
                    mask[static_cast<size_t>((top + py) * width + gx + px)] = 1;
                }
            }
        }
        gx += glyphW + gap;
    }
    auto inMask = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               mask[static_cast<size_t>(y * width + x)] != 0;
    };
    auto nearMask = [&](int x, int y) {
        for (int dy = -border; dy <= border; ++dy) {
            for (int dx = -border; dx <= border; ++dx) {
                if (dx * dx + dy * dy <= border * border + 1 && inMask(x + dx, y + dy)) {
                    return true;
                }
            }
        }
        return false;
    };

    sf::Image img = blankImage(width, height);
    const Colour shadowColour = rgb(18, 22, 48, 120);
    const Colour outline = rgb(48, 24, 30);
    const Colour fillTop = rgb(255, 230, 120);
    const Colour fillBottom = rgb(242, 118, 28);
    const Colour shine = rgb(255, 250, 214);
    const Colour underside = rgb(184, 74, 18);
    std::vector<char> outlined(mask.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            outlined[static_cast<size_t>(y * width + x)] = nearMask(x, y) ? 1 : 0;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sx = x - shadow;
            int sy = y - shadow;
            if (sx >= 0 && sy >= 0 && outlined[static_cast<size_t>(sy * width + sx)] != 0) {
                put(img, x, y, shadowColour);
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (outlined[static_cast<size_t>(y * width + x)] == 0) {
                continue;
            }
            if (!inMask(x, y)) {
                put(img, x, y, outline);
                continue;
            }
            // Banded gradient rather than a smooth one, to stay in the pixel-art look.
            float t = static_cast<float>(y - top) / glyphH;
            t = std::floor(t * 7.0f) / 6.0f;
            Colour c = lerpColour(fillTop, fillBottom, t);
            if (!inMask(x, y - 3)) {
                c = shine;
            } else if (!inMask(x, y + 3)) {
                c = underside;
            }
            put(img, x, y, c);
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// The robot (drawn facing right; the left-facing pictures are mirrors)

const int botWidth = 30;
const int botHeight = 60;

void drawBotHead(sf::Image& img) {
    // Antenna at the back of the head, so the facing reads even in silhouette.
    fillRect(img, 7, 4, 3, 5, outlineDark);
    fillRect(img, 8, 4, 1, 5, rgb(150, 158, 174));
    shadeShape(
        img, [](int x, int y) { return insideCircle(x, y, 8.0f, 3.0f, 2.3f); },
        Palette{outlineDark, rgb(255, 214, 160), rgb(255, 120, 60), rgb(204, 70, 30)});
    put(img, 7, 2, rgb(255, 246, 220));

    shadeRoundRect(img, 3, 8, 26, 23, 4, steel);
    // Visor on the facing side with a glowing eye near its front edge.
    shadeRoundRect(img, 14, 12, 26, 19, 2,
                   Palette{outlineDark, rgb(52, 70, 104), rgb(28, 38, 62), rgb(20, 26, 44)});
    fillRect(img, 20, 14, 4, 4, rgb(80, 232, 255));
    fillRect(img, 21, 14, 2, 2, rgb(226, 255, 255));
    fillRect(img, 16, 14, 2, 1, rgb(70, 92, 132));
    // Ear bolt and vents on the back of the head.
    shadeShape(
        img, [](int x, int y) { return insideCircle(x, y, 8.0f, 15.5f, 2.6f); }, darkSteel);
    for (int y = 19; y <= 21; y += 2) {
        fillRect(img, 6, y, 5, 1, rgb(120, 128, 146));
    }
    fillRect(img, 12, 24, 6, 2, rgb(80, 86, 100));
    fillRect(img, 12, 24, 6, 1, outlineDark);
}

void drawBotBody(sf::Image& img) {
    // Back-pack and hip nozzle behind the torso; the side thruster fires from the nozzle.
    shadeRoundRect(img, 2, 27, 8, 38, 2, darkSteel);
    fillRect(img, 3, 30, 3, 1, rgb(60, 64, 78));
    fillRect(img, 3, 33, 3, 1, rgb(60, 64, 78));
    shadeRoundRect(img, 6, 39, 9, 44, 1, darkSteel);
    fillRect(img, 6, 40, 1, 4, rgb(30, 30, 40));

    shadeRoundRect(img, 7, 26, 24, 43, 3, shell);
    // Chest plate with a status light.
    shadeRoundRect(
        img, 15, 29, 22, 36, 1,
        Palette{rgb(28, 60, 120), rgb(150, 196, 244), rgb(110, 166, 230), rgb(78, 132, 204)});
    fillRect(img, 18, 31, 2, 2, rgb(255, 214, 64));
    put(img, 18, 31, rgb(255, 250, 200));
    fillRect(img, 8, 40, 16, 1, rgb(28, 64, 126));
}

void drawBotLegs(sf::Image& img) {
    shadeRoundRect(img, 8, 43, 22, 47, 1, darkSteel);
    for (int legX : {9, 17}) {
        shadeRoundRect(img, legX, 47, legX + 4, 55, 1, steel);
        fillRect(img, legX + 1, 51, 3, 1, rgb(120, 128, 146));
        // Boots point forward, toward the facing side.
        shadeRoundRect(img, legX - 1, 54, legX + 6, 58, 1,
                       Palette{outlineDark, rgb(110, 116, 134), rgb(72, 76, 92), rgb(52, 55, 68)});
    }
}

void drawBotArm(sf::Image& img) {
    shadeShape(
        img, [](int x, int y) { return insideCircle(x, y, 13.5f, 29.5f, 2.6f); }, darkSteel);
    shadeRoundRect(img, 12, 30, 15, 39, 1, steel);
    shadeRoundRect(img, 11, 38, 16, 42, 2, darkSteel);
}

sf::Image drawBot(bool carrying) {
    sf::Image img = blankImage(botWidth, botHeight);
    drawBotLegs(img);
    drawBotBody(img);
    drawBotHead(img);
    if (!carrying) {
        drawBotArm(img);
        return img;
    }
    // The crate is held in front of the chest, under the head and inside the box.
    shadeShape(
        img, [](int x, int y) { return insideCircle(x, y, 12.5f, 29.5f, 2.6f); }, darkSteel);
    drawCrate(img, 11, 25, 18);
    shadeRoundRect(img, 11, 42, 25, 44, 1, steel);
    shadeRoundRect(img, 23, 38, 27, 44, 1, darkSteel);
    return img;
}

sf::Image mirrored(sf::Image img) {
    img.flipHorizontally();
    return img;
}

// ---------------------------------------------------------------------------------------------
// Thruster flames

// Heat 1 is the white core at the nozzle, 0 the red fringe at the tip.
Colour flameColour(float heat) {
    if (heat > 0.7f) {
        return rgb(255, 250, 214);
    }
    if (heat > 0.46f) {
        return rgb(255, 216, 72);
    }
    if (heat > 0.22f) {
        return rgb(255, 136, 26);
    }
    return rgb(216, 46, 20, heat > 0.08f ? 255 : 200);
}

// Draws a flame whose root is centred at (rootX, rootY) and which runs `length` pixels in the
// direction (dirX, dirY), one of the four axes; jitter makes the frames of a loop differ.
void drawFlame(sf::Image& img, float rootX, float rootY, int dirX, int dirY, int length,
               float halfWidth, std::uint32_t seed) {
    for (int step = 0; step < length; ++step) {
        float t = (step + 0.5f) / length;
        // Flicker only the outer half, so the root stays steady against the nozzle.
        float jitter = (hash01(step, 0, seed) - 0.5f) * 0.8f * std::max(0.0f, t - 0.4f);
        float width = halfWidth * std::pow(1.0f - t, 0.8f) + 0.55f + jitter;
        int span = static_cast<int>(std::ceil(halfWidth)) + 1;
        for (int k = -span; k <= span + 1; ++k) {
            // Offsets across the flame, measured from the root centre line.
            float across = (dirX == 0 ? std::floor(rootX) : std::floor(rootY)) + k;
            float centre = dirX == 0 ? rootX : rootY;
            float d = std::abs(across - centre) / width;
            if (d > 1.0f) {
                continue;
            }
            float heat = 1.0f - std::max(t, d * d);
            int x = dirX == 0 ? static_cast<int>(across) : static_cast<int>(rootX) + dirX * step;
            int y = dirX == 0 ? static_cast<int>(rootY) + dirY * step : static_cast<int>(across);
            blend(img, x, y, flameColour(heat));
        }
    }
}

sf::Image drawJumpBeam(int length, std::uint32_t seed) {
    sf::Image img = blankImage(botWidth, 100);
    // One jet under each leg; the centres are symmetric so one picture serves both facings.
    drawFlame(img, 10.5f, static_cast<float>(botHeight), 0, 1, length, 3.4f, seed);
    drawFlame(img, 18.5f, static_cast<float>(botHeight), 0, 1, length, 3.4f, seed + 100);
    return img;
}

sf::Image drawMoveRightBeam() {
    sf::Image img = blankImage(botWidth, botHeight);
    // Out of the hip nozzle at the back (left), within the leftmost pixels of the box.
    drawFlame(img, 5.0f, 41.5f, -1, 0, 6, 2.8f, 42);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Application icons

// The bot's head and shoulders from its own right-facing picture, on a rounded square. The
// layout is made for 32 pixels, where the bust is copied one to one so no pixel of it
// blurs; larger icons repeat each bot pixel, but draw the square's curves at their own
// size so its corners stay smooth.
sf::Image drawIcon(int size) {
    const int scale = size / 32;
    const int cropLeft = 2;   // the back-pack's edge; the antenna and head lie right of it
    const int cropWidth = 26; // up to the visor's front edge
    const int offsetX = 2;    // bot column 2 lands on icon column 4: the head is centred
    const int offsetY = 2;    // the antenna's tip two rows below the square's top
    const float radius = size * 0.22f;
    const float inset = static_cast<float>(scale);
    const sf::Image bot = drawBot(false);
    const Colour top = rgb(255, 222, 120);
    const Colour bottom = rgb(240, 124, 40);

    // Coverage of the square, from 4 x 4 samples per pixel, smooths its edge.
    auto coverage = [&](int x, int y, float shrink) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy) {
            for (int sx = 0; sx < 4; ++sx) {
                float px = x + (sx + 0.5f) / 4.0f;
                float py = y + (sy + 0.5f) / 4.0f;
                float lo = inset + shrink;
                float hi = size - inset - shrink;
                float r = radius - shrink;
                float cx = std::clamp(px, lo + r, hi - r);
                float cy = std::clamp(py, lo + r, hi - r);
                float dx = px - cx;
                float dy = py - cy;
                if (px >= lo && px <= hi && py >= lo && py <= hi && dx * dx + dy * dy <= r * r) {
                    ++hits;
                }
            }
        }
        return hits / 16.0f;
    };

    sf::Image img = blankImage(static_cast<unsigned>(size), static_cast<unsigned>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float outer = coverage(x, y, 0.0f);
            if (outer <= 0.0f) {
                continue;
            }
            // Inside the rim: the warm gradient, then the bot's bust over it.
            float inner = coverage(x, y, static_cast<float>(scale));
            Colour fill = lerpColour(top, bottom, static_cast<float>(y) / size);
            int bx = x / scale - offsetX + cropLeft;
            int by = y / scale - offsetY;
            Colour botPixel = get(bot, bx, by);
            if (bx >= cropLeft && bx < cropLeft + cropWidth && botPixel.a != 0) {
                fill = botPixel;
            }
            Colour c = lerpColour(outlineDark, fill, inner);
            c.a = static_cast<sf::Uint8>(clampByte(outer * 255.0f));
            put(img, x, y, c);
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------------

bool save(const sf::Image& img, const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    if (!img.saveToFile(path)) {
        std::fprintf(stderr, "make_art: could not write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s (%ux%u)\n", path.c_str(), img.getSize().x, img.getSize().y);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The icons are installed, not loaded by the game, so they go to a folder of their own.
    bool icons = argc > 1 && std::string(argv[1]) == "--icons";
    std::string folder = icons ? (argc > 2 ? argv[2] : "icons") : argc > 1 ? argv[1] : "assets";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make_art: cannot create %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 1;
    }

    if (icons) {
        bool ok = true;
        for (int size : {32, 64, 128, 256}) {
            ok = save(drawIcon(size), folder, "kelvane-" + std::to_string(size) + ".png") && ok;
        }
        return ok ? 0 : 1;
    }

    sf::Image botRight = drawBot(false);
    sf::Image botRightBlock = drawBot(true);
    sf::Image moveRight = drawMoveRightBeam();
    const int beamLengths[5] = {36, 28, 20, 12, 6};

    bool ok = true;
    ok = save(drawWall(), folder, "wall.png") && ok;
    ok = save(drawBlock(), folder, "block.png") && ok;
    ok = save(drawEnemy(), folder, "enemy.png") && ok;
    ok = save(drawBackground(), folder, "background.png") && ok;
    ok = save(drawTitle(), folder, "title.png") && ok;
    ok = save(botRight, folder, "player right.png") && ok;
    ok = save(mirrored(botRight), folder, "player left.png") && ok;
    ok = save(botRightBlock, folder, "player right block.png") && ok;
    ok = save(mirrored(botRightBlock), folder, "player left block.png") && ok;
    for (int i = 0; i < 5; ++i) {
        std::string name = "jump beam " + std::to_string(i + 1) + ".png";
        ok = save(drawJumpBeam(beamLengths[i], 1000u + static_cast<std::uint32_t>(i)), folder,
                  name) &&
             ok;
    }
    ok = save(moveRight, folder, "move right beam.png") && ok;
    ok = save(mirrored(moveRight), folder, "move left beam.png") && ok;
    return ok ? 0 : 1;
}
