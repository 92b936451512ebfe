// The headless driver: the scheduler run on the scripted clock, tick by tick, and a run
// played through it.
#include "app/loop/headless.h"

#include "app/input/devices.h"
#include "app/loop/scheduler.h"
#include "app/runs/playback.h"
#include "common/state.h"
#include "player/player.h"
#include "ui/frame.h"
#include "world/level.h"
#include "world/play_state.h"
#include "world/spikeballs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

// Off unless a caller sets it.
bool headlessDrawing = false;

void tick() {
    // The clock is put one slot past the last tick, so exactly one tick falls due. For example,
    // with lastTickMs at 1000 and a 20 ms slot, it reads 1020.
    fakeNowMs = lastTickMs + tickSlotMs;
    // Drawing happens only when runDueTicks reports true, mirroring how the main loop treats a
    // pass.
    if (runDueTicks() && headlessDrawing) {
        drawFrame();
    }
}

void ticks(int count) {
    for (int i = 0; i < count; ++i) {
        tick();
    }
}

// KELVANE_REPLAY_TRACE: unset = quiet, "1" = every tick, "FROM:TO" = that range of ticks.
static bool traceWanted(int tick) {
    // The variable is read on every call. An empty value counts as unset.
    const char* setting = std::getenv("KELVANE_REPLAY_TRACE");
    if (setting == nullptr || *setting == '\0') {
        return false;
    }
    int from = 0;
    int to = 0;
    // A parsed "FROM:TO" is inclusive, so "100:120" traces ticks 100 through 120. Any other
    // non-empty value, such as "1", traces every tick.
    if (std::sscanf(setting, "%d:%d", &from, &to) == 2) {
        return tick >= from && tick <= to;
    }
    return true;
}

int playRun(const GameRun& run, int maxTicks, const std::function<bool()>& until,
            const std::function<void(int)>& afterEachTick) {
    startPlayback(run, false);
    int played = 0;
    while (played < maxTicks) {
        tick();
        // The trace and afterEachTick see the count before it is raised, so the first tick is
        // numbered 0.
        if (traceWanted(played)) {
            std::cerr << describeBotState(played) << '\n';
        }
        if (afterEachTick) {
            afterEachTick(played);
        }
        ++played;
        // `until` is checked after the count is raised, so a condition already true after the
        // first tick returns 1.
        if (until && until()) {
            break;
        }
    }
    // Playback is stopped whether the loop hit maxTicks or `until` held.
    stopPlayback();
    return played;
}

std::string describeBotState(int tick) {
    // The player's position less the scroll gives the position in level coordinates.
    const double levelX = player.x - scrollX;
    // The closest ball whose row the bot's two rows cover, by horizontal gap between boxes.
    double nearestGap = 1e9;
    double nearestX = 0;
    for (std::size_t i = 0; i < spikeBalls.size(); ++i) {
        const SpikeBall ball = spikeBallNow(i);
        // A ball is skipped unless its 30-unit height overlaps the 60 units below player.y, which
        // are the bot's two rows.
        if (ball.y + 30 <= player.y || ball.y >= player.y + 60) {
            continue;
        }
        // The gap is positive when the boxes are apart and negative when they overlap. With levelX
        // 100 and ball.x 150, it is max(20, -80) = 20.
        const double gap = std::max(ball.x - (levelX + 30), levelX - (ball.x + 30));
        if (std::abs(gap) < std::abs(nearestGap)) {
            nearestGap = gap;
            nearestX = ball.x;
        }
    }
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << "t=" << tick << " x=" << levelX
        << " col=" << static_cast<int>(std::floor(levelX / 30)) << " y=" << player.y
        << (player.onGround ? " ground" : " air") << " vy=" << player.verticalSpeed
        << " speed=" << player.speed << (player.facingRight ? " >" : " <")
        << (player.carrying ? " carrying" : "") << " scroll=" << scrollX
        << " keys=" << (moveLeftHeld ? "A" : "") << (moveRightHeld ? "D" : "")
        << (jumpHeld ? "W" : "") << (actionRequested ? "_" : "");
    // The 1e9 start value remains only when no ball shared the bot's rows.
    if (nearestGap < 1e9) {
        out << " ball@" << nearestX << " gap=" << nearestGap;
    }
    if (damageCountdown != 0) {
        out << " DAMAGED";
    }
    if (levelWon) {
        out << " WON";
    }
    return out.str();
}
