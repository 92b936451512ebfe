// The demo scene is a script, not a simulation: no physics, no collisions; every
// block and the spike ball stand at fixed places for each step and only the bot moves.
#include "ui/demo.h"

#include "common/input.h"
#include "resources/textures.h"
#include "ui/draw.h"

std::atomic<int> demoState{0};
std::atomic<int> demoX{-60};
std::atomic<int> demoY{570};
std::atomic<bool> demoWaiting{false};
std::atomic<std::int32_t> demoWaitStart{0};

void resetDemo() {
    demoWaiting = false;
    demoWaitStart = 0;
    demoY = 570;
    demoX = -60;
    demoState = 0;
}

// Walks 5 pixels towards a turning point, or pauses there before the next step.
static void walkOrPause(int turningPoint, int direction, int nextState) {
    if (demoX != turningPoint) {
        demoX += 5 * direction;
        return;
    }
    if (!demoWaiting) {
        demoWaitStart = nowMs();
        demoWaiting = true;
    }
    if (nowMs() - demoWaitStart > demoPauseMs) {
        demoState = nextState;
        demoWaiting = false;
    }
}

static void drawBot(const char* body, const char* beam) {
    drawSprite(body, demoX, demoY);
    if (beam != nullptr) {
        drawSprite(beam, demoX, demoY);
    }
}

void drawTitleDemo() {
    for (int x = 0; x <= 1170; x += 30) {
        drawSprite("wall", x, 0);
        drawSprite("wall", x, 630);
    }

    // Each step is tested afresh, so a step that ends a pause is followed in the same
    // call by the next step's own move and drawing.
    if (demoState == 0) {
        walkOrPause(1050, +1, 1);
        drawBot("player right", "move right beam");
        drawSprite("block", 1080, 600);
        drawSprite("block", 1110, 600);
        drawSprite("enemy", 1140, 600);
    }
    if (demoState == 1) {
        walkOrPause(90, -1, 2);
        drawBot("player left block", "move left beam");
        drawSprite("block", 1110, 600);
        drawSprite("enemy", 1140, 600);
    }
    if (demoState == 2) {
        walkOrPause(1080, +1, 3);
        drawBot("player right", "move right beam");
        drawSprite("block", 60, 600);
        drawSprite("block", 1110, 600);
        drawSprite("enemy", 1140, 600);
    }
    if (demoState == 3) {
        walkOrPause(120, -1, 4);
        drawBot("player left block", "move left beam");
        drawSprite("block", 60, 600);
        drawSprite("enemy", 1140, 600);
    }
    if (demoState == 4) {
        demoX += 5;
        drawBot("player right", "move right beam");
        if (demoX == 1110) {
            demoState = 5;
            demoWaiting = false;
            tintSprite("player right", 255, 120);
        }
        drawSprite("block", 60, 600);
        drawSprite("block", 90, 600);
        drawSprite("enemy", 1140, 600);
    }
    if (demoState == 5) {
        demoX -= 5;
        drawBot("player right", nullptr);
        if (demoX == -60) {
            tintSprite("player right", 255, 255);
            demoState = 0;
        }
        drawSprite("block", 60, 600);
        drawSprite("block", 90, 600);
        drawSprite("enemy", 1140, 600);

        Label message("Bot Damaged!", 0, 0);
        message.color = sf::Color(255, 0, 0, 100);
        message.text.setCharacterSize(30);
        message.alignment = AlignCenter;
        message.drawAt(demoX + 10, 575);
    }
}
