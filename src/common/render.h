// The one seam of all drawing. The game's drawing services describe what they draw
// (a picture by key, a filled rectangle, or a line of text) and hand the description
// to `drawer`; the game draws it into the window, tests record it or drop it.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/String.hpp>
#include <cstdint>
#include <string>

enum DrawKind { DrawPicture, DrawRect, DrawText };

// One thing to draw, in window pixels. Fields a kind does not use stay at their defaults.
struct DrawItem {
    DrawKind kind = DrawPicture;
    std::string key;            // DrawPicture: the registry key of the picture
    sf::String text;            // DrawText: the string
    float x = 0;                // picture and rectangle: left edge; text: the anchor x
    float y = 0;                // picture and rectangle: top edge; text: the top of its line
    float width = 0;            // DrawRect only
    float height = 0;           // DrawRect only
    sf::Color color;            // the picture's tint, the rectangle's fill or the text's colour
    unsigned size = 0;          // DrawText: character size
    std::int32_t alignment = 0; // DrawText: how the text stands on x (see ui/draw.h)
};

// Where every description goes; a no-op until the game or a test puts a drawer in place.
extern void (*drawer)(const DrawItem& item);

// Whether two descriptions draw the same: every field, whether the kind uses it or not.
bool sameDrawItem(const DrawItem& a, const DrawItem& b);

// Hands one description to the current drawer.
void draw(const DrawItem& item);
// The drawer that draws nothing: ticks run with no display and no OpenGL.
void drawNothing(const DrawItem& item);
