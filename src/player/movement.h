// One tick of the bot: stillness and momentum, running and scrolling, jumping,
// walking off ledges, fast falls, head bumps and landings; and the solid test.
#pragma once

// The screen x at or left of which a left move scrolls the level instead of the bot.
constexpr double scrollMarkLeft = 300;
// The screen x at or right of which a right move scrolls the level instead of the bot.
constexpr double scrollMarkRight = 900;

// The movement stages of a tick: stillness and momentum, the run, the jump or the walk off
// a ledge, the fast fall, the vertical move, and the window-bounds check. A damaged bot does
// not move (nor, the tick decides, a paused one).
void stepPlayer();
// Whether a box 30 wide and height tall at screen (x, y) touches a wall or uncarried block.
bool solidAt(int x, int y, int height);
// Whether adding delta to scrollX may move the level.
bool canScroll(int delta);
// Adds delta to scrollX, clamped so the level covers the window (or, from a view that
// starts beyond that range, so that the view moves no further than delta).
void scrollLevel(int delta);
