// The three screens, line by line, a level set's panel under the title and win screens,
// and the return-to-menu click: decided at once, carried out when the next tick serves it.
// Every screen sets drawColor before its first rectangle: the play frame changes it too.
#include "ui/screens.h"

#include "common/state.h"
#include "game/actions.h"
#include "game/title_demo.h"
#include "resources/textures.h"
#include "ui/demo.h"
#include "ui/draw.h"
#include "world/level_set.h"
#include "world/play_state.h"

static const sf::Color black(0, 0, 0, 255);
static const sf::Color green(0, 200, 0, 255);

// One line of an instruction table: its text, size and y; it is centred on x 600.
struct InstructionLine {
    const char* text;
    unsigned size;
    int y;
};

// The instructions shared by the title and the pause screen.
static const InstructionLine instructions[] = {
    {"Instructions", 32, 200},
    {"Move blocks to reach the green goal area.", 22, 250},
    {"Avoid the red spike balls. If they touch you, you must restart.", 22, 275},
    {"While moving, your momentum increases to help you make certain jumps.", 22, 300},
    {"A/D = Left/Right", 22, 350},
    {"W = Jump, S = Fall Fast", 22, 375},
    {"(Or Arrow Keys)", 22, 400},
    {"Space = Pick Up and Place Blocks", 22, 425},
    {"ESC = Pause and Resume", 22, 450},
};

// The win screen's lines under its title, down to the return link.
static const InstructionLine winLines[] = {
    {"Did you know that you can make your own level?", 19, 240},
    {"In the Kelvane folder, open the level editor folder.", 19, 260},
    {"There you will find the Level Editor Instructions.", 19, 280},
    {"Follow those and you can make and play you own Kelvane level!", 19, 300},
    {"Kelvane Folder Location:", 19, 330},
    {nullptr, 19, 350}, // the folder itself, between quotation marks
    {"(To open it, press Ctrl+L in your file manager,", 19, 370},
    {"type the path and press Enter.)", 19, 390},
};

static void drawLine(Label& label, const char* text, unsigned size, int x, int y) {
    label.text.setCharacterSize(size);
    label.setText(text);
    label.drawAt(x, y);
}

static void drawInstructions(Label& label) {
    for (const InstructionLine& line : instructions) {
        drawLine(label, line.text, line.size, 600, line.y);
    }
}

static void drawCredits(Label& label) {
    label.alignment = AlignRight;
    drawLine(label, "Programmer: Dorwick", 15, 1040, 520);
    drawLine(label, "Graphics: Fenmaril and Dorwick", 15, 1040, 535);
}

// A set's panel under a screen's own: two lines, the second green when `secondGreen`.
static void drawSetPanel(int y, int alpha, const std::string& first, const std::string& second,
                         bool secondGreen) {
    drawColor = sf::Color(100, 100, 100, alpha);
    fillRect(250, y, 700.0f, 60.0f);
    drawColor = black;
    drawOutline(250, y, 700, 60);
    Label label("", 0, 0);
    label.color = black;
    drawLine(label, first.c_str(), 19, 600, y + 5);
    label.color = secondGreen ? green : black;
    drawLine(label, second.c_str(), 19, 600, y + 30);
}

void drawTitleScreen() {
    drawSprite("background", 0, 0);
    drawTitleDemo(frameRecord);
    drawColor = sf::Color(100, 100, 100, 100);
    fillRect(150, 60, 900.0f, 500.0f);
    drawColor = black;
    drawOutline(150, 60, 900, 500);
    drawSprite("title", 290, 80);

    Label label("", 0, 0);
    drawInstructions(label);
    label.color = green;
    drawLine(label, "Press Space to Begin", 25, 600, 500);
    label.color = black;
    drawCredits(label);
    if (playingLevelSet()) {
        // A level being read, or found unreadable, is said where its name would be.
        const std::string hold = setLevelHold(setTitleIndex);
        drawSetPanel(570, 100, "Level set: " + setShownName,
                     hold.empty() ? setLevelLine(setTitleIndex) : hold, false);
    }
}

void drawWinScreen() {
    drawColor = sf::Color(100, 100, 100, 220);
    fillRect(250, 200, 700.0f, 280.0f);
    drawColor = black;
    drawOutline(250, 200, 700, 280);

    Label title("You Win!", 0, 0);
    title.color = green;
    title.drawAt(600, 205);

    // The lines under the title share one label: black, centred on x 600, size 19.
    Label label("", 0, 0);
    label.color = black;
    label.alignment = AlignCenter;
    const std::string folderLine = "\"" + kelvaneFolder + "\"";
    for (const InstructionLine& line : winLines) {
        drawLine(label, line.text != nullptr ? line.text : folderLine.c_str(), line.size, 600,
                 line.y);
    }

    // The return link: its frame and hover area are wider than its click area.
    label.text.setCharacterSize(21);
    label.setText("Click HERE to return to the Main Menu.");
    drawOutline(406, 430, 386, 25);
    if (isMouseOver(406, 430, 386, 25)) {
        label.color = green;
    }
    label.drawAt(600, 430);

    // In a set: which level was won, and what Space does now.
    if (playingLevelSet()) {
        const bool complete = onLastLevelOfSet();
        const std::string hold = complete ? "" : setLevelHold(setLevelIndex + 1);
        drawSetPanel(490, 220, setLevelLine(setLevelIndex),
                     complete       ? "Set complete"
                     : hold.empty() ? "Space: next level"
                                    : hold,
                     complete);
    }
}

void drawPauseScreen() {
    drawColor = sf::Color(100, 100, 100, 200);
    fillRect(150, 60, 900.0f, 500.0f);
    drawColor = black;
    drawOutline(150, 60, 900, 500);

    Label label("", 0, 0);
    drawLine(label, "PAUSED", 45, 605, 100);
    drawInstructions(label);
    label.color = green;
    drawLine(label, "Press Escape to Resume", 25, 600, 500);
    label.color = black;

    // The "Back to Menu" button.
    label.text.setCharacterSize(21);
    label.setText("Back to Menu");
    drawColor = black;
    drawOutline(160, 70, 150, 26);
    if (isMouseOver(160, 70, 150, 26)) {
        label.color = green;
    }
    label.drawAt(235, 70);
    label.color = black;
    drawCredits(label);
}

bool isOverHereLink(int x, int y) {
    return isPointOver(x, y, 420, 430, 360, 25) && !onTitleScreen && levelWon && !paused;
}

bool handleMouseClick(int x, int y) {
    const bool toMenu = isOverHereLink(x, y) || (paused && isPointOver(x, y, 160, 70, 150, 26));
    if (!toMenu) {
        return false;
    }
    // A won level of a set is done with: the title screen offers the next one, or after the
    // last the set again from its first.
    int offered = -1;
    if (levelWon && playingLevelSet()) {
        offered = onLastLevelOfSet() ? 0 : setLevelIndex + 1;
    }
    queueGameAction(GameAction::ReturnToMenu, offered);
    return true;
}

void returnToMenu(int offered) {
    if (offered >= 0) {
        setTitleIndex = offered;
    }
    resetDemo();
    paused = false;
    onTitleScreen = true;
}
