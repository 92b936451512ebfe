// The level checker's findings on the blueprint being edited, kept current as its pixels change:
// each changed pixel moves counts and marks in constant time, so a stroke, its undo and its redo
// on the widest level never wait for a scan, and the memory they take is a few bytes a column
// and a colour; needs no window.
#pragma once

#include "resources/image_file.h"
#include "world/level_check.h"

#include <SFML/Graphics/Color.hpp>
#include <cstddef>
#include <vector>

// What a marked tile is wrong with, as the checker finds it (see pixelHasProblem).
enum LiveMarkKind {
    MarkNearColour,   // a near colour, probably meant as a tile
    MarkOtherColour,  // a colour of no tile
    MarkTranslucent,  // partly transparent
    MarkIgnoredTrack, // a track pixel in the last column
    MarkExtraStart    // a start that does not count (another comes later in scan order)
};

// One marked tile: its place and what is wrong there.
struct LiveMark {
    int column = 0;
    int row = 0;
    LiveMarkKind kind = MarkNearColour;
};

// Starts the findings over from a whole picture: one pass over its level rows. The findings read
// the picture where it lies to find a first or last pixel again once it is painted over: every
// change to it is told here, and a picture that moves is given again with its column change.
void startLiveCheck(const RgbaView& picture);
// A pixel of the level's rows changed colour; places outside them are no finding's.
void liveCheckPixel(int column, int row, sf::Color before, sf::Color after);
// A column of opaque white came in before `column` (the width appends one); `picture` is the
// picture with it.
void liveCheckColumnInserted(int column, const RgbaView& picture);
// The column at `column` went, its level pixels told to be opaque white just before; `picture`
// is the picture without it.
void liveCheckColumnDeleted(int column, const RgbaView& picture);
// The findings now, as checkBlueprint words them for the same picture; the summary counts
// everything but lists no tracks.
LevelCheck liveCheck();
// The same with at most `colourLimit` colours of each kind worded (near colours, other colours:
// the first in scan order), for a picture painted elsewhere with a million shades;
// `leftOut` is how many colours' lines were not.
LevelCheck liveCheck(std::size_t colourLimit, std::size_t& leftOut);
// The marks of the columns first to last, column by column, each top down.
std::vector<LiveMark> liveMarks(int firstColumn, int lastColumn);
