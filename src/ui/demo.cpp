// The demo scene is a script, not a simulation: no physics, no collisions; every
// block and the spike ball stand at fixed places for each step and only the bot moves.
#include "ui/demo.h"

#include "common/input.h"
#include "common/state.h"
#include "resources/textures.h"
#include "ui/draw.h"
#include "world/level.h"

std::atomic<int> demoState{0};
std::atomic<int> demoX{-60};
std::atomic<int> demoY{570};
std::atomic<bool> demoWaiting{false};
std::atomic<std::int32_t> demoWaitStart{0};
std::atomic<bool> demoRestarted{false};

void resetDemo() {
    demoWaiting = false;
    demoWaitStart = 0;
    demoY = 570;
    demoX = -60;
    demoState = 0;
    demoRestarted = true;
}

// One step of the script: the bot walks one way (pausing at its turning point, or
// moving on at once), drawn with its body and beam, with the blocks where they stand.
struct DemoStep {
    int direction;        // +1 right, -1 left; 5 pixels a call
    int turningPoint;     // demoX at which the step ends
    bool pauses;          // waits more than demoPauseMs there first
    const char* body;     // the bot's picture
    const char* beam;     // its move beam, or null
    int blocks[2];        // x of the blocks on the floor (0 = none)
    std::uint8_t arrival; // alpha given to "player right" on arriving, 0 = untouched
    bool damaged;         // the translucent "Bot Damaged!" follows the bot
};

// clang-format off
static const DemoStep demoSteps[] = {
    {+1, 1050, true,  "player right",      "move right beam", {1080, 1110}, 0,   false},
    {-1, 90,   true,  "player left block", "move left beam",  {1110, 0},    0,   false},
    {+1, 1080, true,  "player right",      "move right beam", {60, 1110},   0,   false},
    {-1, 120,  true,  "player left block", "move left beam",  {60, 0},      0,   false},
    {+1, 1110, false, "player right",      "move right beam", {60, 90},     120, false},
    {-1, -60,  false, "player right",      nullptr,           {60, 90},     255, true},
};
// clang-format on
constexpr int demoStepCount = sizeof demoSteps / sizeof demoSteps[0];

// Walks 5 pixels towards a turning point, or pauses there before the next step.
static void walkOrPause(const DemoStep& step, int next) {
    if (demoX != step.turningPoint) {
        demoX += 5 * step.direction;
        return;
    }
    if (!demoWaiting) {
        demoWaitStart = nowMs();
        demoWaiting = true;
    }
    if (nowMs() - demoWaitStart > demoPauseMs) {
        demoState = next;
        demoWaiting = false;
    }
}

// A step without a pause moves first and moves on once the bot stands on its turning
// point, after the bot has been drawn there.
static void arriveWithoutPause(const DemoStep& step, int next) {
    if (demoX != step.turningPoint) {
        return;
    }
    tintSprite("player right", 255, step.arrival);
    demoState = next;
    demoWaiting = false;
}

static void drawDamageMessage() {
    Label message("Bot Damaged!", 0, 0);
    message.color = sf::Color(255, 0, 0, 100);
    message.text.setCharacterSize(30);
    message.alignment = AlignCenter;
    message.drawAt(demoX + 10, 575);
}

static void runStep(int index) {
    const DemoStep& step = demoSteps[index];
    const int next = (index + 1) % demoStepCount;
    if (step.pauses) {
        walkOrPause(step, next);
    } else {
        demoX += 5 * step.direction;
    }
    drawSprite(step.body, demoX, demoY);
    if (step.beam != nullptr) {
        drawSprite(step.beam, demoX, demoY);
    }
    if (!step.pauses) {
        arriveWithoutPause(step, next);
    }
    for (int x : step.blocks) {
        if (x != 0) {
            drawSprite("block", x, 600);
        }
    }
    drawSprite("enemy", 1140, 600);
    if (step.damaged) {
        drawDamageMessage();
    }
}

void drawTitleDemo() {
    // A return to the menu while the bot was damaged leaves its pictures translucent; the
    // demo shows them as its own steps draw them.
    if (demoRestarted.exchange(false)) {
        tintSprite("player right", 255, 255);
        tintSprite("player left block", 255, 255);
    }
    for (int x = 0; x < windowWidth; x += tileSize) {
        drawSprite("wall", x, 0);
        drawSprite("wall", x, windowHeight - tileSize);
    }

    // Each step is tested afresh, so a step that ends a pause is followed in the same
    // call by the next step's own move and drawing: one frame can draw two steps. The
    // last step's return to the first takes effect at the next call.
    for (int index = 0; index < demoStepCount; ++index) {
        if (demoState == index) {
            runStep(index);
        }
    }
}
