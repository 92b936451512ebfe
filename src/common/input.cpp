// The rules' clock, as the layers below the input door ask for it.
#include "common/input.h"

#include "common/state.h"

static std::int32_t gameClockMs() {
    return gameClock.getElapsedTime().asMilliseconds();
}

std::int32_t (*ruleClock)() = gameClockMs;

std::int32_t nowMs() {
    return ruleClock();
}
