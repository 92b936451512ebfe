// The spike balls' tracks: an index of them by row and column, fixed with the level, and a
// ball's round trip on a track with nothing in its way, worked out for any number of ticks.
#pragma once

#include "world/level.h"

#include <cstddef>
#include <vector>

// One ball's track in the index: its first and last column, and the ball's index.
struct BallLane {
    long firstColumn;
    long lastColumn;
    std::size_t ball;
};

// The tracks of each of the levelRows rows, sorted by column (tracks in a row never
// overlap); rebuilt by indexSpikeBalls whenever the level's balls are put in place.
extern std::vector<std::vector<BallLane>> ballLanes;

// Rebuilds ballLanes from spikeBalls, and has every ball's crates looked at afresh. Whatever
// puts other balls in place calls it; a list of another length is indexed again by itself.
void indexSpikeBalls();
// Indexes the balls again if the list's length is not the one indexed.
void indexSpikeBallsIfChanged();
// Appends to `out` every ball in rows firstRow to lastRow whose track, with one column
// more at each end, meets columns first to last: the balls a crate in those columns may
// stop, or that may stand there.
void ballsReaching(long first, long last, int firstRow, int lastRow, std::vector<std::size_t>& out);
// The ball `ticks` moving ticks later, with no crate near its track: 2.5 pixels a tick, a
// tick to turn at each end. A ball off its speed or off its track's 2.5-pixel steps, which
// play never makes, is stepped tick by tick.
SpikeBall freeBallAfter(SpikeBall ball, long long ticks);
