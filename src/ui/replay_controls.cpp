// The replay's controls: the viewer's keys and the time bar turned into a pause, a speed and
// requests, and the bar drawn. Nothing here runs a tick: the tick count and the jumps belong
// to the pacing above (app/loop/replay_viewer).
#include "ui/replay_controls.h"

#include "common/state.h"
#include "ui/draw.h"

#include <algorithm>
#include <cstdint>

std::vector<ReplayRequest> replayRequests;
bool replayPaused = false;
int replaySpeed = replayRealSpeed;
bool replayMarkChanged = false;
int replayLastTick = -1;
bool replayBarHeld = false;

// Clears any requests and any held drag left from the previous replay, so its queued jumps cannot
// act on the new run.
void resetReplayControls(int lastTick) {
    replayRequests.clear();
    replayPaused = false;
    replaySpeed = replayRealSpeed;
    replayMarkChanged = false;
    replayLastTick = lastTick;
    replayBarHeld = false;
}

// F11 counts as controlling, so it does not take over, but replayKeyPressed lets it fall to its
// default case.
bool replayKeyControls(sf::Keyboard::Key key) {
    switch (key) {
    case sf::Keyboard::Space:
    case sf::Keyboard::Left:
    case sf::Keyboard::Right:
    case sf::Keyboard::Up:
    case sf::Keyboard::Down:
    case sf::Keyboard::Home:
    case sf::Keyboard::F11:
        return true;
    default:
        return false;
    }
}

void replayKeyPressed(sf::Keyboard::Key key) {
    switch (key) {
    case sf::Keyboard::Space:
        replayPaused = !replayPaused;
        // Pausing or resuming runs no tick, so the flag makes the next slot show the mark again.
        replayMarkChanged = true;
        break;
    case sf::Keyboard::Right:
        // Playing, the replay moves on by itself; Right is for looking tick by tick.
        if (replayPaused) {
            replayRequests.push_back({ReplayRequest::Step, 0});
        }
        break;
    case sf::Keyboard::Left:
        // Unlike Right, Left and Home are queued whether or not the replay is paused.
        replayRequests.push_back({ReplayRequest::Back, 0});
        break;
    case sf::Keyboard::Home:
        replayRequests.push_back({ReplayRequest::Home, 0});
        break;
    case sf::Keyboard::Up:
        // Clamped to the last speed: at index 5 (8x), Up leaves it at 5.
        replaySpeed = std::min(replaySpeed + 1, replaySpeedCount - 1);
        replayMarkChanged = true;
        break;
    case sf::Keyboard::Down:
        replaySpeed = std::max(replaySpeed - 1, 0);
        replayMarkChanged = true;
        break;
    default:
        break;
    }
}

// Each picture pixel covers (replayLastTick + 1) / windowWidth ticks. With windowWidth 1200 and
// replayLastTick 599, x 600 gives 600 * 600 / 1200 = 300. The 64-bit product cannot overflow on
// long runs.
int replayBarTickAt(int x) {
    const std::int64_t ticks = std::int64_t{replayLastTick} + 1;
    const std::int64_t tick = std::int64_t{std::clamp(x, 0, windowWidth - 1)} * ticks / windowWidth;
    return static_cast<int>(std::min<std::int64_t>(tick, replayLastTick));
}

static void jumpAlongBar(int x) {
    // A run with no ticks would map to -1, so nothing is queued.
    if (replayLastTick < 0) {
        return;
    }
    replayRequests.push_back({ReplayRequest::ToTick, replayBarTickAt(x)});
}

void replayButtonPressed(sf::Mouse::Button button, int x, int y) {
    // The press area is replayBarReach pixels tall, taller than the drawn bar.
    if (button != sf::Mouse::Left || y < windowHeight - replayBarReach || y >= windowHeight) {
        return;
    }
    replayBarHeld = true;
    jumpAlongBar(x);
}

void replayButtonReleased(sf::Mouse::Button button) {
    if (button == sf::Mouse::Left) {
        replayBarHeld = false;
    }
}

// Each move while held queues its own ToTick, and the pacing serves them in order.
void replayPointerMoved(int x, int) {
    if (replayBarHeld) {
        jumpAlongBar(x);
    }
}

const char* replaySpeedText() {
    // Index 2 is the real speed, and it shows no text.
    static const char* const names[replaySpeedCount] = {"1/4x", "1/2x", "", "2x", "4x", "8x"};
    return replayPaused ? "paused" : names[replaySpeed];
}

void drawReplayBar(int shownTick) {
    const int top = windowHeight - replayBarHeight;
    drawColor = sf::Color(0, 0, 0, 150);
    fillRect(0, top, windowWidth, replayBarHeight);
    if (replayLastTick < 0 || shownTick < 0) {
        return;
    }
    // Counts tick shownTick as played, so the last tick fills the whole width. For example, 299 of
    // 599 on 1200 pixels gives 300 * 1200 / 600 = 600.
    const std::int64_t played = (std::int64_t{std::min(shownTick, replayLastTick)} + 1) *
                                windowWidth / (std::int64_t{replayLastTick} + 1);
    drawColor = sf::Color(255, 255, 255, 200);
    fillRect(0, top, static_cast<int>(played), replayBarHeight);
}
