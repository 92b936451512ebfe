// The play state: everything a tick reads and writes, one value that can be copied and put
// back (the bot, crates, spike balls, view, flags, countdowns, demo, attempt, frame record);
// the level's fixed parts and the player's own clock stay outside it.
#pragma once

#include "world/level.h"

#include <cstdint>
#include <vector>

// The bot's record. The bot lives in screen coordinates; its box is 30 wide and 60 tall.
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

// A picture's place in the window as a tick left it to be drawn.
struct ShownPlace {
    double x = 0;
    double y = 0;
};

// The bot as the tick drew it: its place and look at the moment the Parts of a tick draw it,
// before the walk back and a pick-up or put-down change them.
struct BotPose {
    double x = 0;
    double y = 0;
    bool facingRight = true;
    bool carrying = false;
    bool beamsShown = false;   // undamaged: the beams are drawn
    bool rising = false;       // in the air and going up: the jump beam shows
    double verticalAccel = 0;  // which jump beam
    bool moveLeftHeld = false; // the move beams
    bool moveRightHeld = false;
    std::uint8_t bodyAlpha = 255; // the body picture's see-through-ness
};

// One step of the title demo as a tick drew it.
struct DemoStepShown {
    int step = 0;
    int x = 0;
    std::uint8_t bodyAlpha = 255;
};

// The longest run of demo steps one tick can draw: a step that ends its pause is followed by
// the next in the same tick.
constexpr int demoStepsShownMax = 6;

// What a tick leaves for its picture: the values the drawing needs as they stood at the
// points where the tick used to draw, so the picture is drawn after the tick and is the same.
struct FrameRecord {
    bool titleShown = true; // the tick was the title screen's
    // The title demo's steps drawn in the tick, in order.
    DemoStepShown demoSteps[demoStepsShownMax];
    int demoStepCount = 0;
    // The world: the view when it was drawn, before the bot scrolled it.
    int worldScrollX = 0;
    // The spike balls and crates that show, after they moved, in drawing order.
    std::vector<ShownPlace> ballsShown;
    std::vector<ShownPlace> cratesShown;
    bool damagePanel = false; // "Bot Damaged!" over the world
    BotPose bot;
    int ghostClock = 0; // the play clock at the ghost's drawing, before the tick counted
};

struct PlayState {
    Player player;
    std::vector<Block> blocks;
    std::vector<BlockPlace> blockIndex;
    std::vector<SpikeBall> spikeBalls;
    int scrollX = 0;

    // Moving ticks of the balls since they were last set out (a restart or a load): a ball
    // far from the view and from every crate is brought up to date only when looked at.
    long long ballClock = 0;
    // Balls with a crate within a column of their track, sorted: these take the step every
    // tick wherever they are, as the crate may turn them.
    std::vector<std::size_t> boundBalls;
    // Crates to step in the next tick besides the ones near the view, sorted: falling ones,
    // and resting ones whose column changed. A resting crate left out would find its support.
    std::vector<std::size_t> wakingBlocks;
    // Columns in which a crate moved, came or went since the balls last looked.
    std::vector<double> changedColumns;
    // Every crate to step, and every ball's crates to look at, in the next tick.
    bool allBlocksWake = true;
    bool allBallsRebind = true;

    bool onTitleScreen = true;
    bool paused = false;
    bool levelWon = false;
    bool moveLeftHeld = false;
    bool moveRightHeld = false;
    bool jumpHeld = false;
    bool fallFastHeld = false;
    bool actionRequested = false;

    int damageCountdown = 0;
    bool scrollReturned = false;
    int scrollReturnSpeed = 0;
    // The see-through-ness of the bot's four body pictures, in bodyKeys order: a damage makes
    // them half-transparent, and the title demo fades "player right".
    std::uint8_t bodyAlpha[4] = {255, 255, 255, 255};

    int demoState = 0;
    int demoX = -60;
    int demoY = 570;
    bool demoWaiting = false;
    std::int32_t demoWaitStart = 0;

    // Ticks of play since the attempt began (Space on the title screen, or R), counted
    // whatever the pause and the win.
    int attemptTicks = 0;
    int playDamages = 0;
    bool damagedLastTick = false;
    bool wonLastTick = false;

    FrameRecord frame;
};

// Whether two play states hold the same values, field by field (padding differs); balls are
// compared where they are, however long ago each was brought up to date, and what the
// tick keeps only to save work (bound balls, waking crates) is left out.
bool samePlayState(const PlayState& a, const PlayState& b);

// The one play state of the game.
extern PlayState playState;

// The title screen is shown (no play runs).
extern bool& onTitleScreen;
// Play is paused: the world and the bot stand; only a spike ball's touch, the goal test and
// a due restart still run.
extern bool& paused;
// The bot has reached the goal; only a restart clears it.
extern bool& levelWon;
// A left key (A or Left) was down at the last key event and has not been released since.
extern bool& moveLeftHeld;
// A right key (D or Right) was down at the last key event and has not been released since.
extern bool& moveRightHeld;
// A jump was asked for; the bot clears it when it lands or is damaged.
extern bool& jumpHeld;
// A fast fall was asked for; the bot clears it in the tick that uses it.
extern bool& fallFastHeld;
// Space was pressed in play; the pick-up/put-down step clears it.
extern bool& actionRequested;
// 0 in ordinary play; damage sets 2 and each finished half of the return takes 1 off.
extern int& damageCountdown;
// The view's half of the return after damage is done.
extern bool& scrollReturned;
// Pixels per unpaused tick by which the view returns to the start during damage.
extern int& scrollReturnSpeed;
// Damages since the attempt began.
extern int& playDamages;
// What the last tick left for its picture.
extern FrameRecord& frameRecord;

// Walls, goal squares, blocks and balls wholly outside the window are not drawn; tests
// turn it off to draw everything and compare.
extern bool cullOffscreen;

// The play clock of --timer: play ticks since the attempt began, counted while play runs
// (not paused, the goal not reached); a damage does not reset it. The player's own clock,
// kept outside the play state so that going back in play never turns it back.
extern int playTicks;
// Starts the attempt and the play clock over.
void startPlayClock();
// Counts the play tick that just ran: a tick of the attempt and of play, and a damage that
// began in it.
void countPlayTick();

// Whether a 30 pixel wide tile with its left edge at screen x is to be drawn.
bool tileShows(double screenX);
// The level columns near the view: the ones it shows, and two more each side. Crates and
// balls there take their step every tick, whatever else is known of them.
void nearColumns(long& first, long& last);
