// The title screen's demo scene: a fixed script in which the bot carries two blocks to the
// left and walks into a spike ball, looping for as long as the title shows. Its steps run in
// the tick; ui/demo draws the steps the tick noted.
#pragma once

#include <cstdint>

// Current step of the script, 0 to 5 (held in the play state, as are the four below).
extern int& demoState;
// x of the bot's sprites.
extern int& demoX;
// y of the bot's sprites; the script never changes it.
extern int& demoY;
// A pause at a turning point is running.
extern bool& demoWaiting;
// Clock time in milliseconds at which the pause began.
extern std::int32_t& demoWaitStart;

// A pause at a turning point lasts until strictly more than this many milliseconds passed.
constexpr std::int32_t demoPauseMs = 500;

// One step of the script: the bot walks one way (pausing at its turning point, or moving on at
// once), drawn with its body and beam, with the blocks where they stand.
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

// The script's steps, in order; after the last comes the first.
constexpr int demoStepCount = 6;
extern const DemoStep demoSteps[demoStepCount];

// Puts the script back to its first step with the bot off the left edge, and the two pictures
// it fades opaque again (a return to the menu may leave them as a damage left them).
void resetDemo();
// Advances the script by one tick, noting in the frame record each step it drew.
void stepTitleDemo();
