// The bot's state record, its eleven pictures and its reset to the start.
// The bot lives in screen coordinates; its box is 30 wide and 60 tall.
#pragma once

struct Player {
    double x = 0;                 // screen x of the box's left edge
    double y = 0;                 // screen y of the box's top edge
    bool facingRight = false;     // direction of the last horizontal move attempted
    bool onGround = false;        // stands on something; no vertical motion
    bool carrying = false;        // holds a block
    double speed = 0;             // horizontal speed, pixels per tick (the momentum)
    double speedStep = 0;         // added to speed at each unblocked moving tick
    double speedStepGrowth = 0;   // added to speedStep at each such tick
    int stillTicks = 0;           // ticks in a row at whose start nothing had moved
    int lastXSignature = 0;       // trunc(x) + scrollX at the start of the previous tick
    int lastYSignature = 0;       // trunc(y) + scrollX at the start of the previous tick
    double verticalSpeed = 0;     // pixels per tick, up positive
    double verticalAccel = 0;     // added to verticalSpeed at each airborne tick
    double verticalAccelStep = 0; // added to verticalAccel at each airborne tick
    int pickupTimeMs = 0;         // clock time of the last pick-up
    bool resetPending = false;    // back at the start after damage, waiting for the reset
};

// Momentum of a bot that starts or stands still: its speed and the speed's first step.
constexpr double startSpeed = 5.0;
constexpr double startSpeedStep = 0.01;

// The one bot.
extern Player player;

// The four body pictures, in the order they are tinted.
extern const char* const bodyKeys[4];

// Loads the bot's eleven pictures, then resets it.
void loadPlayerTextures();
// Puts the bot back at its start, opaque, empty-handed, with fresh momentum.
void resetPlayer();
