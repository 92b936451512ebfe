// Drawing services of the screens: the text object Label, filled rectangles and
// 3-pixel outlines in one shared colour, and the pointer hit test of the buttons.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Text.hpp>
#include <cstdint>
#include <string>

// Fill colour of every rectangle and outline; callers set it before they draw.
extern sf::Color drawColor;

// How a label stands on the x it is drawn at.
enum LabelAlignment : std::int32_t { AlignCenter = 1, AlignLeft = 2, AlignRight = 3 };

// A line of text with its own colour, alignment and anchor; screens reuse one per screen.
class Label {
  public:
    Label(const std::string& string, double x, double y);

    // Replaces the string, read as UTF-8 like the texts in the code and the folder names
    // the game shows (the C locale would turn every byte past ASCII into a missing glyph).
    void setText(const std::string& string);
    // Draws at (x, y), or at the anchor when x is -1.
    void drawAt(int x, int y);

    sf::Text text;          // string, font, character size (30 unless set)
    sf::Color color;        // given to the text at every draw
    std::int32_t alignment; // one of LabelAlignment; others act as centred
    std::int32_t anchorX;   // x used when drawAt is given x = -1
    std::int32_t anchorY;   // y used when drawAt is given x = -1
};

// The origin x that drawAt gives a text of width w: never an odd positive number.
int labelOriginX(std::int32_t alignment, float width);

void fillRect(int x, int y, int width, int height);
void fillRect(int x, int y, float width, float height);
// A 3-pixel frame: inside along the left and top edges, outside along the right and bottom.
void drawOutline(int x, int y, float width, float height);
// Whether the point (pointX, pointY) lies in the rectangle (right and bottom edges outside).
bool isPointOver(int pointX, int pointY, int x, int y, float width, float height);
// Whether the last recorded pointer lies in the rectangle and was inside the window.
bool isMouseOver(int x, int y, float width, float height);
