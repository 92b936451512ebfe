// The demo scene is a script, not a simulation: no physics, no collisions; every block and
// the spike ball stand at fixed places for each step and only the bot moves.
#include "game/title_demo.h"

#include "common/input.h"
#include "player/player.h"
#include "world/play_state.h"

#include <cstring>

int& demoState = playState.demoState;
int& demoX = playState.demoX;
int& demoY = playState.demoY;
bool& demoWaiting = playState.demoWaiting;
std::int32_t& demoWaitStart = playState.demoWaitStart;

// clang-format off
const DemoStep demoSteps[demoStepCount] = {
    {+1, 1050, true,  "player right",      "move right beam", {1080, 1110}, 0,   false},
    {-1, 90,   true,  "player left block", "move left beam",  {1110, 0},    0,   false},
    {+1, 1080, true,  "player right",      "move right beam", {60, 1110},   0,   false},
    {-1, 120,  true,  "player left block", "move left beam",  {60, 0},      0,   false},
    {+1, 1110, false, "player right",      "move right beam", {60, 90},     120, false},
    {-1, -60,  false, "player right",      nullptr,           {60, 90},     255, true},
};
// clang-format on

// The body picture the script fades.
static std::uint8_t& rightAlpha() {
    return playState.bodyAlpha[bodyIndex(true, false)];
}

void resetDemo() {
    demoWaiting = false;
    demoWaitStart = 0;
    demoY = 570;
    demoX = -60;
    demoState = 0;
    rightAlpha() = 255;
    playState.bodyAlpha[bodyIndex(false, true)] = 255;
}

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
    rightAlpha() = step.arrival;
    demoState = next;
    demoWaiting = false;
}

// The step as drawn: where the bot stands, and how see-through its body is, at this moment.
static void noteStep(int index, const DemoStep& step) {
    FrameRecord& frame = frameRecord;
    if (frame.demoStepCount == demoStepsShownMax) {
        return;
    }
    DemoStepShown& shown = frame.demoSteps[frame.demoStepCount++];
    shown.step = index;
    shown.x = demoX;
    shown.bodyAlpha = 255;
    for (int key = 0; key < 4; ++key) {
        if (std::strcmp(bodyKeys[key], step.body) == 0) {
            shown.bodyAlpha = playState.bodyAlpha[key];
        }
    }
}

static void runStep(int index) {
    const DemoStep& step = demoSteps[index];
    const int next = (index + 1) % demoStepCount;
    if (step.pauses) {
        walkOrPause(step, next);
    } else {
        demoX += 5 * step.direction;
    }
    noteStep(index, step);
    if (!step.pauses) {
        arriveWithoutPause(step, next);
    }
}

void stepTitleDemo() {
    frameRecord.demoStepCount = 0;
    // Each step is tested afresh, so a step that ends a pause is followed in the same
    // call by the next step's own move and drawing: one frame can draw two steps. The
    // last step's return to the first takes effect at the next call.
    for (int index = 0; index < demoStepCount; ++index) {
        if (demoState == index) {
            runStep(index);
        }
    }
}
