// The title, pause and win screens, and the click action behind their two buttons,
// both of which lead back to the title screen.
#pragma once

// Background, demo scene, then the instruction panel over it; in a level set, a panel
// beneath naming the set and the level Space plays.
void drawTitleScreen();
// The win panel laid over the play field; in a level set, a panel beneath naming the level
// won and saying what Space does now ("Set complete" after the last).
void drawWinScreen();
// The pause panel laid over the play field, with its "Back to Menu" button.
void drawPauseScreen();
// Whether the pointer at (x, y) is on the click area of the win screen's return line
// (narrower than the line's frame) while the win screen shows.
bool isOverHereLink(int x, int y);
// The click action, decided on the main thread for a button held at a mouse poll, with the
// pointer at (x, y) where that poll saw it; whether it acted (a click on "Back to Menu" or
// the win screen's link). An acting click queues the return to the menu (game/actions.h):
// nothing changes until the next tick serves it. Leaving a won level of a set offers the
// next level on the title screen (the first after the last).
bool handleMouseClick(int x, int y);
// The return to the menu, served: the title screen with the demo from its start, offering
// the set's level `offered` (-1 keeps the level it offered).
void returnToMenu(int offered);
