// Screenshot checks of the end-to-end tests. Colours are compared with a small tolerance
// where the software renderer blends; black bars and the fixed text colours exactly.
#include "screen_checks.h"

#include <cstdlib>
#include <sstream>

namespace {

// Blends and texture lookups of the software renderer may round a step either way.
const int tolerance = 3;

// The title and pause panel, (150, 60, 900, 500).
const std::vector<sf::Vector2i> bigPanelPoints = {{1020, 130}, {180, 530}};
// Inside the win panel's outline, whose inner area runs x 253 to 949 and y 202 to 479.
const std::vector<sf::Vector2i> winPanelPoints = {{260, 210}, {940, 470}};
// Inside the damage panel, clear of its message.
const std::vector<sf::Vector2i> damagePanelPoints = {{497, 60}, {703, 95}};
// Covered by the title, pause and win panels, clear of the level walls the tests use.
const std::vector<sf::Vector2i> playFieldPoints = {{300, 150}, {600, 150}, {900, 150},
                                                   {300, 380}, {600, 380}, {900, 380}};

// Opaque black: with alpha 255 it never equals the Transparent that `at` returns off the window,
// so pixels outside the shot never count as black.
const sf::Color black(0, 0, 0);
const sf::Color damageRed(255, 0, 0);

std::string describeColour(sf::Color c) {
    std::ostringstream out;
    // int() prints each channel as a number instead of as a character.
    out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
    return out.str();
}

bool close(sf::Color a, sf::Color b) {
    // Each channel on its own within 3; alpha is not compared.
    return std::abs(int(a.r) - int(b.r)) <= tolerance &&
           std::abs(int(a.g) - int(b.g)) <= tolerance && std::abs(int(a.b) - int(b.b)) <= tolerance;
}

bool inside(const sf::Image& shot, int x, int y) {
    return x >= 0 && y >= 0 && x < int(shot.getSize().x) && y < int(shot.getSize().y);
}

sf::Color at(const sf::Image& shot, int x, int y) {
    // Off the image this gives Transparent (0, 0, 0, 0), which matches no opaque colour, instead
    // of reading out of range.
    return inside(shot, x, y) ? shot.getPixel(unsigned(x), unsigned(y)) : sf::Color::Transparent;
}

// `fill` drawn with its alpha over an opaque `base`.
sf::Color over(sf::Color fill, sf::Color base) {
    const auto mix = [&](int f, int b) {
        // Rounded to nearest: fill (100, 100, 100, 200) over 50 gives (20000 + 2750 + 127) / 255 =
        // 89. The result is opaque, and a fill with alpha 0 leaves `base` unchanged.
        return sf::Uint8((f * fill.a + b * (255 - fill.a) + 127) / 255);
    };
    return sf::Color(mix(fill.r, base.r), mix(fill.g, base.g), mix(fill.b, base.b));
}

// The share of the sprite's opaque pixels shown at (x, y); 0 as soon as the share can no
// longer reach `minShare`.
double matchShare(const sf::Image& shot, const sf::Image& sprite, int x, int y, double minShare) {
    const sf::Vector2u size = sprite.getSize();
    const sf::Uint8* pixels = sprite.getPixelsPtr();
    int opaque = 0;
    // Only fully opaque sprite pixels take part; pixels with partial alpha are skipped in both
    // loops.
    for (unsigned i = 0; i < size.x * size.y; ++i) {
        opaque += pixels[i * 4 + 3] == 255;
    }
    if (opaque == 0) {
        return 0.0;
    }
    // With 1000 opaque pixels and minShare 0.95, 50 misses are allowed, and the 51st ends the scan
    // early.
    const int allowedMisses = int(opaque * (1.0 - minShare));
    const sf::Vector2u shotSize = shot.getSize();
    const sf::Uint8* shotPixels = shot.getPixelsPtr();
    int misses = 0;
    for (unsigned sy = 0; sy < size.y; ++sy) {
        for (unsigned sx = 0; sx < size.x; ++sx) {
            const sf::Uint8* p = &pixels[(sy * size.x + sx) * 4];
            if (p[3] != 255) {
                continue;
            }
            const int wx = x + int(sx), wy = y + int(sy);
            bool same = false;
            // A pixel that falls outside the shot counts as a miss, so a sprite cut by the
            // window's edge must still show its share.
            if (wx >= 0 && wy >= 0 && wx < int(shotSize.x) && wy < int(shotSize.y)) {
                const sf::Uint8* q = &shotPixels[(std::size_t(wy) * shotSize.x + wx) * 4];
                // Only the shot's colour channels are compared, not its alpha.
                same = std::abs(p[0] - q[0]) <= tolerance && std::abs(p[1] - q[1]) <= tolerance &&
                       std::abs(p[2] - q[2]) <= tolerance;
            }
            if (!same && ++misses > allowedMisses) {
                return 0.0;
            }
        }
    }
    // The share of opaque pixels that matched, from 0 to 1.
    return double(opaque - misses) / opaque;
}

// Whether every pixel of a line of the window is black.
bool lineAllBlack(const sf::Image& shot, int x, int y, int dx, int dy, int length) {
    // Length 0 counts as all black.
    for (int i = 0; i < length; ++i) {
        if (at(shot, x + i * dx, y + i * dy) != black) {
            return false;
        }
    }
    return true;
}

ScreenTest allOf(std::vector<ScreenTest> tests) {
    // Tests run in order and stop at the first failure, whose `seen` is what the caller reads.
    return [tests](const sf::Image& shot, std::string& seen) {
        for (const ScreenTest& test : tests) {
            if (!test(shot, seen)) {
                return false;
            }
        }
        return true;
    };
}

ScreenTest bars(const std::vector<Rect>& rects, const std::string& name) {
    return [rects, name](const sf::Image& shot, std::string& seen) {
        // The failing bar's report gets this screen part's name in front.
        if (barsShown(shot, rects, seen)) {
            return true;
        }
        seen = name + ": " + seen;
        return false;
    };
}

ScreenTest fill(const Art& art, sf::Color colour, const std::vector<sf::Vector2i>& points,
                const std::string& name) {
    // `art` is held by reference, so the Art must outlive the returned test.
    return [&art, colour, points, name](const sf::Image& shot, std::string& seen) {
        if (fillOverBackground(shot, art, colour, points, seen)) {
            return true;
        }
        seen = name + ": " + seen;
        return false;
    };
}

} // namespace

const sf::Color textGreen(0, 200, 0);

ScreenTest colourShown(sf::Color colour, const Rect& area, int least, const std::string& name) {
    return [colour, area, least, name](const sf::Image& shot, std::string& seen) {
        // Exact matches only; blended edges of the text do not count.
        const int count = countColour(shot, area, colour);
        if (count >= least) {
            return true;
        }
        seen = name + ": " + std::to_string(count) + " pixels of " + describeColour(colour) +
               ", fewer than " + std::to_string(least);
        return false;
    };
}

// Each bar is 3 pixels thick: for the panel (150, 60, 900, 500) the top bar covers rows 59 to 61
// over x 150 to 1052, and the right one covers columns 1050 to 1052.
const std::vector<Rect> bigPanelBars = {
    {150, 59, 903, 3}, {150, 560, 903, 3}, {150, 60, 3, 502}, {1050, 60, 3, 502}};
const std::vector<Rect> backToMenuBars = {
    {160, 69, 153, 3}, {160, 96, 153, 3}, {160, 70, 3, 28}, {310, 70, 3, 28}};
const std::vector<Rect> winPanelBars = {
    {250, 199, 703, 3}, {250, 480, 703, 3}, {250, 200, 3, 282}, {950, 200, 3, 282}};
const std::vector<Rect> returnLinkBars = {
    {406, 429, 389, 3}, {406, 455, 389, 3}, {406, 430, 3, 27}, {792, 430, 3, 27}};
const std::vector<Rect> damagePanelBars = {
    {490, 49, 223, 3}, {490, 100, 223, 3}, {490, 50, 3, 52}, {710, 50, 3, 52}};

bool Art::load(const std::string& gameFolder, std::string& error) {
    const std::pair<sf::Image*, const char*> files[] = {
        {&title, "title.png"},
        {&background, "background.png"},
        {&wall, "wall.png"},
        {&block, "block.png"},
        {&playerRight, "player right.png"},
        {&playerRightBlock, "player right block.png"}};
    // Stops at the first unreadable file; the pictures read before it stay loaded.
    for (const auto& file : files) {
        const std::string path = gameFolder + "/assets/" + file.second;
        if (!file.first->loadFromFile(path)) {
            error = "cannot read " + path;
            return false;
        }
    }
    return true;
}

bool barsShown(const sf::Image& shot, const std::vector<Rect>& bars, std::string& seen) {
    for (const Rect& bar : bars) {
        std::ostringstream name;
        name << "bar (" << bar.x << ", " << bar.y << ") " << bar.width << " x " << bar.height;
        // Every pixel of the bar is checked first, row by row, and the first one that is not black
        // is reported.
        for (int y = bar.y; y < bar.y + bar.height; ++y) {
            for (int x = bar.x; x < bar.x + bar.width; ++x) {
                if (at(shot, x, y) != black) {
                    seen = name.str() + " has " + describeColour(at(shot, x, y)) + " at (" +
                           std::to_string(x) + ", " + std::to_string(y) + ")";
                    return false;
                }
            }
        }
        // A bar wider than tall runs across, so its neighbours are the rows above and below;
        // otherwise they are the columns left and right. For {150, 59, 903, 3}, rows 58 and 62 are
        // checked over x 150 to 1052.
        const bool across = bar.width > bar.height;
        const bool beforeBlack = across ? lineAllBlack(shot, bar.x, bar.y - 1, 1, 0, bar.width)
                                        : lineAllBlack(shot, bar.x - 1, bar.y, 0, 1, bar.height);
        const bool afterBlack =
            across ? lineAllBlack(shot, bar.x, bar.y + bar.height, 1, 0, bar.width)
                   : lineAllBlack(shot, bar.x + bar.width, bar.y, 0, 1, bar.height);
        // Off-window lines are never all black, so a bar along the window's edge passes on that
        // side.
        if (beforeBlack || afterBlack) {
            seen = name.str() + " is thicker than 3 pixels or misplaced: the line " +
                   (beforeBlack ? "before" : "after") + " it is black too";
            return false;
        }
    }
    return true;
}

bool fillOverBackground(const sf::Image& shot, const Art& art, sf::Color fill,
                        const std::vector<sf::Vector2i>& points, std::string& seen) {
    for (const sf::Vector2i& p : points) {
        // The background is read at the screen point itself, which holds only while the view is
        // unscrolled.
        const sf::Color wanted = over(fill, at(art.background, p.x, p.y));
        const sf::Color got = at(shot, p.x, p.y);
        // Within the tolerance, as the renderer's blend may round a step either way.
        if (!close(got, wanted)) {
            seen = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is " +
                   describeColour(got) + ", not " + describeColour(wanted);
            return false;
        }
    }
    return true;
}

int countColour(const sf::Image& shot, const Rect& area, sf::Color colour) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            count += inside(shot, x, y) && at(shot, x, y) == colour;
        }
    }
    return count;
}

bool spriteAt(const sf::Image& shot, const sf::Image& sprite, int x, int y, double minShare) {
    // Passing minShare lets matchShare stop early on a poor place.
    return matchShare(shot, sprite, x, y, minShare) >= minShare;
}

std::optional<sf::Vector2i> findSprite(const sf::Image& shot, const sf::Image& sprite,
                                       const Rect& corners, double minShare) {
    std::optional<sf::Vector2i> best;
    double bestShare = 0.0;
    // Both ranges include their end, so (width + 1) by (height + 1) corners are tried, each with a
    // full sprite scan.
    for (int y = corners.y; y <= corners.y + corners.height; ++y) {
        for (int x = corners.x; x <= corners.x + corners.width; ++x) {
            const double share = matchShare(shot, sprite, x, y, minShare);
            // A strict greater keeps the first place scanned, top row first, among equal shares.
            if (share >= minShare && share > bestShare) {
                bestShare = share;
                best = sf::Vector2i(x, y);
            }
        }
    }
    return best;
}

std::vector<int> findSpriteInRow(const sf::Image& shot, const sf::Image& sprite, int y,
                                 double minShare) {
    // A plain picture also matches a pixel or two off; keep the best of each cluster.
    std::vector<int> found;
    int clusterBest = 0;
    double clusterShare = -1.0;
    const int width = int(sprite.getSize().x);
    // Starting from -width + 1 tries sprites cut by the left edge, though their missing pixels
    // count as misses.
    for (int x = -width + 1; x < int(shot.getSize().x); ++x) {
        const double share = matchShare(shot, sprite, x, y, minShare);
        if (share < minShare) {
            continue;
        }
        // A match more than half a sprite width right of the cluster's best so far starts a new
        // cluster. With width 30, matches at 100 to 102 keep the best of them, and a match at 140
        // (more than 15 past) closes that cluster.
        if (clusterShare >= 0.0 && x - clusterBest > width / 2) {
            found.push_back(clusterBest);
            clusterShare = -1.0;
        }
        if (share > clusterShare) {
            clusterShare = share;
            clusterBest = x;
        }
    }
    // The last open cluster is kept too.
    if (clusterShare >= 0.0) {
        found.push_back(clusterBest);
    }
    return found;
}

ScreenTest titleScreen(const Art& art) {
    const ScreenTest picture = [&art](const sf::Image& shot, std::string& seen) {
        // The title picture must match 99 per cent at exactly (290, 80), stricter than the default
        // 0.95.
        if (spriteAt(shot, art.title, 290, 80, 0.99)) {
            return true;
        }
        seen = "the title picture is not at (290, 80)";
        return false;
    };
    return allOf({picture, bars(bigPanelBars, "the title panel's outline")});
}

ScreenTest playField(const Art& art) {
    // A fully transparent fill blends to the background itself, so every point must show the
    // unscrolled background.
    return fill(art, sf::Color(0, 0, 0, 0), playFieldPoints, "the unscrolled background");
}

ScreenTest pauseScreen(const Art& art) {
    // The big panel's outline, the button frame and the grey fill with alpha 200 must all show.
    return allOf({bars(bigPanelBars, "the pause panel's outline"),
                  bars(backToMenuBars, "the \"Back to Menu\" frame"),
                  fill(art, sf::Color(100, 100, 100, 200), bigPanelPoints,
                       "the pause panel over the play field")});
}

ScreenTest winScreen(const Art& art) {
    // Alpha 220 here, against 200 on the pause panel, changes the expected grey.
    return allOf({bars(winPanelBars, "the win panel's outline"),
                  bars(returnLinkBars, "the return line's frame"),
                  fill(art, sf::Color(100, 100, 100, 220), winPanelPoints,
                       "the win panel over the play field")});
}

// The red count area {493, 52, 217, 48} is the inside of the damage panel's bars: x 493 to 709, y
// 52 to 99.
ScreenTest damagePanel(const Art& art) {
    return allOf({bars(damagePanelBars, "the damage panel's outline"),
                  fill(art, sf::Color(100, 100, 100, 220), damagePanelPoints,
                       "the damage panel over the play field"),
                  colourShown(damageRed, {493, 52, 217, 48}, 20, "the red \"Bot Damaged!\"")});
}

ScreenTest absent(ScreenTest test) {
    // The inner test's own message is dropped; a pass of the inner test is this test's failure.
    return [test](const sf::Image& shot, std::string& seen) {
        std::string ignored;
        if (!test(shot, ignored)) {
            return true;
        }
        seen = "it is still there";
        return false;
    };
}
