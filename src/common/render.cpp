// The drawing seam's pointer and its do-nothing drawer. The window's own drawer lives
// with the window (app), which alone knows the pictures and the font as SFML objects.
#include "common/render.h"

void drawNothing(const DrawItem&) {}

void (*drawer)(const DrawItem&) = drawNothing;

void draw(const DrawItem& item) {
    drawer(item);
}
