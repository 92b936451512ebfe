// The one play state and the names the game reads it by, the comparison of two states, the
// attempt's and the play clock's counts, and the one test of what shows in the window.
#include "world/play_state.h"

#include "common/state.h"
#include "world/ball_tracks.h"

#include <cmath>

PlayState playState;

// Each name is a reference into playState, so code using it reads and writes the state itself, and
// putting back a copied PlayState restores these too.
bool& onTitleScreen = playState.onTitleScreen;
bool& paused = playState.paused;
bool& levelWon = playState.levelWon;
bool& moveLeftHeld = playState.moveLeftHeld;
bool& moveRightHeld = playState.moveRightHeld;
bool& jumpHeld = playState.jumpHeld;
bool& fallFastHeld = playState.fallFastHeld;
bool& actionRequested = playState.actionRequested;
int& damageCountdown = playState.damageCountdown;
bool& scrollReturned = playState.scrollReturned;
int& scrollReturnSpeed = playState.scrollReturnSpeed;
int& playDamages = playState.playDamages;
FrameRecord& frameRecord = playState.frame;

// Both stay outside playState, so copying or putting back a state leaves them unchanged.
bool cullOffscreen = true;
int playTicks = 0;

// Field by field: C++17 has no defaulted comparison, and padding makes bytes unequal.
static bool same(const Player& a, const Player& b) {
    return a.x == b.x && a.y == b.y && a.facingRight == b.facingRight && a.onGround == b.onGround &&
           a.carrying == b.carrying && a.speed == b.speed && a.speedStep == b.speedStep &&
           a.speedStepGrowth == b.speedStepGrowth && a.stillTicks == b.stillTicks &&
           a.lastXSignature == b.lastXSignature && a.lastYSignature == b.lastYSignature &&
           a.verticalSpeed == b.verticalSpeed && a.verticalAccel == b.verticalAccel &&
           a.verticalAccelStep == b.verticalAccelStep && a.pickupTimeMs == b.pickupTimeMs &&
           a.resetPending == b.resetPending;
}

// homeX and homeY count too: two crates at one place with different homes differ.
static bool same(const Block& a, const Block& b) {
    return a.x == b.x && a.y == b.y && a.carried == b.carried && a.homeX == b.homeX &&
           a.homeY == b.homeY && a.velocityY == b.velocityY &&
           a.fallAcceleration == b.fallAcceleration &&
           a.fallAccelerationStep == b.fallAccelerationStep;
}

// settledAt is left out: sameBalls compares balls after bringing each forward, so when each was
// last looked at does not matter.
static bool same(const SpikeBall& a, const SpikeBall& b) {
    return a.x == b.x && a.y == b.y && a.minX == b.minX && a.maxX == b.maxX &&
           a.velocityX == b.velocityX;
}

// Each ball is moved forward by its own gap on its state's clock: ballClock 10 and settledAt 4 ask
// freeBallAfter for 6 ticks. ballClock is compared only this way.
static bool sameBalls(const PlayState& a, const PlayState& b) {
    if (a.spikeBalls.size() != b.spikeBalls.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.spikeBalls.size(); ++i) {
        const SpikeBall& ballA = a.spikeBalls[i];
        const SpikeBall& ballB = b.spikeBalls[i];
        if (!same(freeBallAfter(ballA, a.ballClock - ballA.settledAt),
                  freeBallAfter(ballB, b.ballClock - ballB.settledAt))) {
            return false;
        }
    }
    return true;
}

static bool same(const BlockPlace& a, const BlockPlace& b) {
    return a.column == b.column && a.index == b.index;
}

static bool same(const ShownPlace& a, const ShownPlace& b) {
    return a.x == b.x && a.y == b.y;
}

static bool same(const BotPose& a, const BotPose& b) {
    return a.x == b.x && a.y == b.y && a.facingRight == b.facingRight && a.carrying == b.carrying &&
           a.beamsShown == b.beamsShown && a.rising == b.rising &&
           a.verticalAccel == b.verticalAccel && a.moveLeftHeld == b.moveLeftHeld &&
           a.moveRightHeld == b.moveRightHeld && a.bodyAlpha == b.bodyAlpha;
}

static bool same(const DemoStepShown& a, const DemoStepShown& b) {
    return a.step == b.step && a.x == b.x && a.bodyAlpha == b.bodyAlpha;
}

// Sizes are compared first, then each pair through the same overload picked for T. This is used
// for the blocks, the block index and the shown balls and crates.
template <typename T> static bool same(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// Only the first demoStepCount steps count; the rest of the array is not compared.
static bool same(const FrameRecord& a, const FrameRecord& b) {
    if (a.demoStepCount != b.demoStepCount) {
        return false;
    }
    for (int i = 0; i < a.demoStepCount; ++i) {
        if (!same(a.demoSteps[i], b.demoSteps[i])) {
            return false;
        }
    }
    return a.titleShown == b.titleShown && a.worldScrollX == b.worldScrollX &&
           same(a.ballsShown, b.ballsShown) && same(a.cratesShown, b.cratesShown) &&
           a.damagePanel == b.damagePanel && same(a.bot, b.bot) && a.ghostClock == b.ghostClock;
}

// bodyAlpha is a plain array, so it is compared element by element. Beyond the bound balls and
// waking crates, changedColumns, allBlocksWake and allBallsRebind are also left out.
bool samePlayState(const PlayState& a, const PlayState& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.bodyAlpha[i] != b.bodyAlpha[i]) {
            return false;
        }
    }
    return same(a.player, b.player) && same(a.blocks, b.blocks) &&
           same(a.blockIndex, b.blockIndex) && sameBalls(a, b) && a.scrollX == b.scrollX &&
           a.onTitleScreen == b.onTitleScreen && a.paused == b.paused && a.levelWon == b.levelWon &&
           a.moveLeftHeld == b.moveLeftHeld && a.moveRightHeld == b.moveRightHeld &&
           a.jumpHeld == b.jumpHeld && a.fallFastHeld == b.fallFastHeld &&
           a.actionRequested == b.actionRequested && a.damageCountdown == b.damageCountdown &&
           a.scrollReturned == b.scrollReturned && a.scrollReturnSpeed == b.scrollReturnSpeed &&
           a.demoState == b.demoState && a.demoX == b.demoX && a.demoY == b.demoY &&
           a.demoWaiting == b.demoWaiting && a.demoWaitStart == b.demoWaitStart &&
           a.attemptTicks == b.attemptTicks && a.playDamages == b.playDamages &&
           a.damagedLastTick == b.damagedLastTick && a.wonLastTick == b.wonLastTick &&
           same(a.frame, b.frame);
}

// damagedLastTick is cleared, so a damage already under way when the attempt starts counts as a
// new one at the next countPlayTick.
void startPlayClock() {
    playTicks = 0;
    playState.attemptTicks = 0;
    playDamages = 0;
    playState.damagedLastTick = false;
}

// A countdown of 2, 2, 1, 0 over four ticks adds one damage. No damage is counted once the goal is
// reached, though attemptTicks still grows.
void countPlayTick() {
    // A damage lasts many ticks: it counts on the first.
    const bool damaged = damageCountdown != 0;
    if (damaged && !playState.damagedLastTick && !levelWon) {
        ++playDamages;
    }
    playState.damagedLastTick = damaged;
    ++playState.attemptTicks;
    if (!paused && !levelWon) {
        ++playTicks;
    }
}

// -scrollX is the level x at the window's left edge. With scrollX -95, tiles 30 wide and a window
// 800 wide, first is floor(95/30) - 2 = 1 and last is floor(895/30) + 2 = 31. Using floor rather
// than truncation keeps negatives right: scrollX 20 gives floor(-0.67) - 2 = -3.
void nearColumns(long& first, long& last) {
    first = long(std::floor(double(-scrollX) / tileSize)) - 2;
    last = long(std::floor(double(windowWidth - scrollX) / tileSize)) + 2;
}

bool tileShows(double screenX) {
    // Judged on the float the picture is drawn at; a tile ending at 0 or starting at the
    // window's width covers no pixel.
    const float x = static_cast<float>(screenX);
    // A tile at -30 ends at 0 and is not drawn; one at -29.5 is.
    return !cullOffscreen || (x + tileSize > 0 && x < windowWidth);
}
