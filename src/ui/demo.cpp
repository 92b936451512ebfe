// The demo's picture: every step the tick noted is drawn where it stood, its body in the tint
// it had then, so a tick that ran two steps draws both, as it always has.
#include "ui/demo.h"

#include "common/state.h"
#include "game/title_demo.h"
#include "resources/textures.h"
#include "ui/draw.h"
#include "world/level.h"

static void drawDamageMessage(int x) {
    Label message("Bot Damaged!", 0, 0);
    message.color = sf::Color(255, 0, 0, 100);
    message.text.setCharacterSize(30);
    message.alignment = AlignCenter;
    message.drawAt(x + 10, 575);
}

static void drawStep(const DemoStepShown& shown, int y) {
    const DemoStep& step = demoSteps[shown.step];
    tintSprite(step.body, 255, shown.bodyAlpha);
    drawSprite(step.body, shown.x, y);
    if (step.beam != nullptr) {
        drawSprite(step.beam, shown.x, y);
    }
    for (int x : step.blocks) {
        if (x != 0) {
            drawSprite("block", x, 600);
        }
    }
    drawSprite("enemy", 1140, 600);
    if (step.damaged) {
        drawDamageMessage(shown.x);
    }
}

void drawTitleDemo(const FrameRecord& frame) {
    for (int x = 0; x < windowWidth; x += tileSize) {
        drawSprite("wall", x, 0);
        drawSprite("wall", x, windowHeight - tileSize);
    }
    for (int i = 0; i < frame.demoStepCount; ++i) {
        drawStep(frame.demoSteps[i], demoY);
    }
}
