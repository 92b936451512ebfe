// The drawing seam's pointer, its do-nothing drawer and the likeness of two descriptions.
// The window's own drawer lives with the window (app), which alone knows the pictures and
// the font as SFML objects.
#include "common/render.h"

void drawNothing(const DrawItem&) {}

void (*drawer)(const DrawItem&) = drawNothing;

bool sameDrawItem(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.key == b.key && a.text == b.text && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.color == b.color && a.size == b.size &&
           a.alignment == b.alignment;
}

void draw(const DrawItem& item) {
    drawer(item);
}
