// The editor's picture: the level's rows in view with the game's own pictures, the faint
// grid, the marks of what the level check finds wrong, the pointer's tile and a Shift-drag's
// rectangle, then the bar beneath with the palette and the status line.
#pragma once

#include "world/level_check.h"

#include <cstddef>
#include <string>

// The tick's drawing of the editor, through the drawing seam.
void drawEditor();
// The bar beneath a test-play: what the keys do there.
void drawTestPlayBar();
// The status line's words on what is wrong: the first problem of `check`, and how many more
// (`leftOut` colours' lines among them); "" for a level with nothing wrong.
std::string findingsText(const LevelCheck& check, std::size_t leftOut);
