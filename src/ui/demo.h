// Drawing the title screen's demo scene: the walls along the top and bottom, then each step
// of the script the tick ran (game/title_demo.h), with its blocks and the spike ball.
#pragma once

#include "world/play_state.h"

// Draws the demo as the frame record's steps left it.
void drawTitleDemo(const FrameRecord& frame);
