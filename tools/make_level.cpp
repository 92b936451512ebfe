// make_level: paints the shipped level from the character map below and saves it as the
// blueprint image (argv[1], default "level editor/blueprint.png"), one pixel per tile; with
// --template first it paints the level makers' starting point, "level editor/template.png".
// The map is cut into chapters, one idea each, laid side by side from left to right.
#include "world/legend.h"

#include <SFML/Graphics/Image.hpp>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int rowCount = 22;

// One stretch of the level: what it asks of the player, and its rows from top to bottom.
// '#' wall, 'G' goal, 'B' movable block, 'R' spike-ball track, 'S' the bot's start (it
// stands on the tile below), '.' empty. A column open down to the bottom row is a pit:
// falling out of the window costs a restart.
struct Chapter {
    const char* lesson;
    const char* rows[rowCount];
};

// Sizes follow the bot, which is 2 tiles tall: a jump rises 124.8 px, so a face 4 tiles
// high is climbed by jumping while pressing against it, and anything higher needs blocks;
// a running jump carries it about 160 px, one from a standstill about 127.
// One map row per line keeps the picture readable, so the formatter leaves it alone.
// clang-format off
const Chapter chapters[] = {
    {"Start, a low wall to hop and a first pit.",
     {
         "..........................",
         "..........................",
         "..........................",
         "..........................",
         "..........................",
         "..........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.........................",
         "#.............##..........",
         "#......S......##..........",
         "#####################...##",
         "#####################...##",
         "#####################...##",
     }},
    {"A pit too wide to jump from a standstill: take a run-up.",
     {
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         "##########.........##",
         "##########.........##",
         "##########.....######",
     }},
    {"A step one tile too high: carry the block over and climb on it.",
     {
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         ".......######..",
         ".......######..",
         ".......######..",
         ".......######..",
         "..B....######..",
         "###############",
         "###############",
         "###############",
     }},
    {"A ball guards the only way up: block its tunnel, then climb out on the block.",
     {
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....................",
         ".....#####...........",
         ".....#####...........",
         ".....#####..#######..",
         ".....#####..#######..",
         "............#######..",
         "............#######..",
         "..B..RRRRRRRRRRR###..",
         "#####################",
         "#####################",
         "#####################",
     }},
    {"A wall two tiles too high: stack both blocks.",
     {
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
         "............####",
         "............####",
         "............####",
         "............####",
         "............####",
         "..B...B.....####",
         "################",
         "################",
         "################",
     }},
    {"A ball patrols the plateau: jump it as it comes.",
     {
         "..............",
         "..............",
         "..............",
         "..............",
         "..............",
         "..............",
         "..............",
         "..............",
         "..............",
         "..............",
         "..............",
         "..............",
         "RRRRRRR.......",
         "##############",
         "##############",
         "##############",
         "##############",
         "##############",
         "##############",
         "##############",
         "##############",
         "##############",
     }},
    {"Shut the ball in its den, stack two blocks at the wall, reach the goal.",
     {
         "...............................",
         "...............................",
         "...............................",
         "...............................",
         "...............................",
         "...............................",
         "..............................#",
         "..............................#",
         "..............................#",
         "..............................#",
         "...........................GGG#",
         "...........................GGG#",
         "...........................GGG#",
         ".....................##########",
         ".....................##########",
         ".....................##########",
         "......BBB............##########",
         "############.........##########",
         "#####RRRRRRRRRRRRRRRR##########",
         "###############################",
         "###############################",
         "###############################",
     }},
};

// A level makers start from: one screen with each kind of tile once, and short enough to
// play through in a few seconds (hop the ball, carry the crate to the step, climb, win).
const Chapter templateChapters[] = {
    {"Every tile once.",
     {
         "........................................",
         "........................................",
         "........................................",
         "........................................",
         "........................................",
         "........................................",
         "........................................",
         "........................................",
         ".......................................#",
         ".......................................#",
         ".......................................#",
         ".......................................#",
         "#..................................GGG.#",
         "#..................................GGG.#",
         "#..................................GGG.#",
         "#............................###########",
         "#............................###########",
         "#............................###########",
         "#............................###########",
         "#..S..........RRRRR.....B....###########",
         "########################################",
         "########################################",
     }},
};
// clang-format on

bool paintTile(sf::Image& image, unsigned x, unsigned y, char tile) {
    if (!isLegendChar(tile)) {
        return false;
    }
    image.setPixel(x, y, tileColorOf(tile));
    return true;
}

// Lays the chapters side by side and saves the picture at path.
template <std::size_t count>
int paintLevel(const Chapter (&chapters)[count], const std::string& path) {
    unsigned width = 0;
    for (const Chapter& chapter : chapters) {
        width += static_cast<unsigned>(std::strlen(chapter.rows[0]));
    }
    sf::Image image;
    image.create(width, rowCount, sf::Color::White);

    unsigned left = 0;
    for (const Chapter& chapter : chapters) {
        const std::size_t chapterWidth = std::strlen(chapter.rows[0]);
        for (unsigned y = 0; y < rowCount; ++y) {
            // A ragged row would shift everything right of it: refuse rather than guess.
            const char* row = chapter.rows[y];
            if (row == nullptr || std::strlen(row) != chapterWidth) {
                std::fprintf(stderr, "make_level: \"%s\": row %u is not %zu tiles wide\n",
                             chapter.lesson, y, chapterWidth);
                return 1;
            }
            for (unsigned x = 0; x < chapterWidth; ++x) {
                if (!paintTile(image, left + x, y, row[x])) {
                    std::fprintf(stderr, "make_level: \"%s\": unknown tile '%c' at row %u\n",
                                 chapter.lesson, row[x], y);
                    return 1;
                }
            }
        }
        left += static_cast<unsigned>(chapterWidth);
    }

    if (!image.saveToFile(path)) {
        std::fprintf(stderr, "make_level: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--template") == 0) {
        return paintLevel(templateChapters, argc > 2 ? argv[2] : "level editor/template.png");
    }
    return paintLevel(chapters, argc > 1 ? argv[1] : "level editor/blueprint.png");
}
