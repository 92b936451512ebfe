// The one reading from outside that the layers below the input door make themselves: the
// clock as the rules read it (the Escape guard, the pause after a pick-up, the title demo's
// waits). The reading is taken at the door, which sits above them; the fresh start points
// ruleClock at it once.
#pragma once

#include <cstdint>

// Where the rules' clock readings are taken; the game clock until the fresh start sets it.
extern std::int32_t (*ruleClock)();

// "now" for the rules: a fresh reading of the game clock in whole milliseconds, which a
// recorded run keeps.
std::int32_t nowMs();
