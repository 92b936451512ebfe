// The refusal panel, in the win screen's manner: a grey panel, a heading, the level's name as
// the terminal quotes it (shortened to fit) and the reason, and the way out in green.
#include "ui/refusal_screen.h"

#include "resources/shown_text.h"
#include "resources/textures.h"
#include "ui/draw.h"

#include <filesystem>

void drawRefusalScreen(const std::string& path, const std::string& problem) {
    drawSprite("background", 0, 0);
    drawColor = sf::Color(100, 100, 100, 220);
    fillRect(150, 200, 900.0f, 230.0f);
    drawColor = sf::Color::Black;
    drawOutline(150, 200, 900, 230);

    Label label("This level cannot be played", 0, 0);
    label.color = sf::Color::Black;
    label.alignment = AlignCenter;
    label.drawAt(600, 215);
    // About 80 characters of size 19 fit the panel.
    constexpr std::size_t shownWidth = 80;
    label.text.setCharacterSize(19);
    label.setText(quotedText(std::filesystem::path(path).filename().string(), shownWidth));
    label.drawAt(600, 275);
    label.setText(escapedText(problem, shownWidth));
    label.drawAt(600, 305);
    label.color = sf::Color(0, 200, 0);
    label.text.setCharacterSize(21);
    label.setText("Press a key or close the window to end the game");
    label.drawAt(600, 375);
}
