// Space in play: pick up the resting block in front of the bot, or put the carried one
// down in the next grid column.
#pragma once

// A block can be put down only when more than this many milliseconds passed since pick-up.
constexpr int putDownPauseMs = 250;

// Carries out a pending Space request, once per play tick, after the bot's update.
void handlePlayerAction();
// Marks the first resting block found at the four probes around (px, py) as carried.
bool pickUpBlock(int px, int py);
// Puts every carried block down in the grid column next to the reach point.
void placeCarriedBlock(int px, int py);
