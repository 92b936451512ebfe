// Text, rectangles, outlines and the pointer hit test. Shapes and texts are built,
// drawn and discarded within the call; only drawColor lasts from frame to frame.
#include "ui/draw.h"

#include "common/render.h"
#include "common/state.h"

sf::Color drawColor(0, 0, 0, 255);

Label::Label(const std::string& string, double x, double y)
    : color(0, 0, 0, 255), alignment(AlignCenter), anchorX(static_cast<std::int32_t>(x)),
      anchorY(static_cast<std::int32_t>(y)) {
    text.setString(sf::String::fromUtf8(string.begin(), string.end()));
    text.setFont(uiFont);
}

void Label::setText(const std::string& string) {
    text.setString(sf::String::fromUtf8(string.begin(), string.end()));
}

int labelOriginX(std::int32_t alignment, float width) {
    // Odd origins put glyph edges on half pixels and blur them, so round up to even.
    const int w = static_cast<int>(width);
    if (alignment == AlignLeft) {
        return 0;
    }
    if (alignment == AlignRight) {
        return w % 2 == 1 ? w + 1 : w;
    }
    const int half = w / 2;
    return half % 2 == 1 ? half + 1 : half;
}

void Label::drawAt(int x, int y) {
    // Measuring the text needs its glyphs, and so the window's OpenGL context: the drawer
    // measures and places it, from the alignment given here.
    DrawItem item;
    item.kind = DrawText;
    item.text = text.getString();
    item.size = text.getCharacterSize();
    item.alignment = alignment;
    item.x = static_cast<float>(x == -1 ? anchorX : x);
    item.y = static_cast<float>(x == -1 ? anchorY : y);
    item.color = color;
    draw(item);
}

void fillRect(int x, int y, float width, float height) {
    DrawItem item;
    item.kind = DrawRect;
    item.x = static_cast<float>(x);
    item.y = static_cast<float>(y);
    item.width = width;
    item.height = height;
    item.color = drawColor;
    draw(item);
}

void fillRect(int x, int y, int width, int height) {
    fillRect(x, y, static_cast<float>(width), static_cast<float>(height));
}

void drawOutline(int x, int y, float width, float height) {
    fillRect(x, y - 1, static_cast<int>(width + 3), 3);
    fillRect(x, static_cast<int>(y + height), static_cast<int>(width + 3), 3);
    fillRect(x, y, 3, static_cast<int>(height + 2));
    fillRect(static_cast<int>(x + width), y, 3, static_cast<int>(height + 2));
}

bool isPointOver(int pointX, int pointY, int x, int y, float width, float height) {
    const sf::FloatRect rect(static_cast<float>(x), static_cast<float>(y), width, height);
    return rect.contains(static_cast<float>(pointX), static_cast<float>(pointY));
}

bool isMouseOver(int x, int y, float width, float height) {
    return isPointOver(mouseState.x, mouseState.y, x, y, width, height) && !mouseState.outside;
}
