// The tick scheduler: one runFrame per 34 ms slot of the loop's clock (a watched replay's
// pace may run none or several, and its jumps go first), a burst to catch up after a slow
// pass, and a short rest in a pass with no tick due.
#pragma once

#include <cstdint>

// The scheduler's stamp: the slot of the last tick, in clock milliseconds.
extern std::int32_t lastTickMs;

// A tick falls due this many milliseconds after the stamp (each tick moves the stamp on by
// tickSlotMs, common/state.h).
constexpr std::int32_t tickDueMs = 33;
// A backlog older than this is dropped instead of worked off.
constexpr std::int32_t backlogDropMs = 3000;
// At most this many ticks run back to back in one pass; the rest of a longer backlog is
// dropped, so a machine too slow for the tick runs the game slower instead of freezing.
constexpr int maxTicksPerPass = 8;
// A pass stops running ticks once it has spent this long on them and reads the window's
// events first; the burst goes on in the next pass.
constexpr std::int32_t burstPassMs = 100;
// A pass with no tick due rests this long at most (and never past the next slot), so the
// loop neither spins nor lets input wait noticeably.
constexpr std::int32_t restMs = 2;

// A watched replay's share of the scheduler, put in place by the replay viewer, which sits
// above it (a jump back starts the game over): whether a jump waits, going on with it within a
// budget of the loop's clock (true once its target is drawn), and one slot of the replay at
// its pace (true when its picture is to be shown: a tick ran, or the mark changed). Null while
// no replay is watched.
extern bool (*replayJumpWaits)();
extern bool (*goOnWithJump)(int budgetMs);
extern bool (*replaySlot)();

// Runs the ticks that are due, or a watched replay's jump; returns whether the pass goes on
// to display the window.
bool runDueTicks();
// Sleeps a pass with no tick due for up to restMs, never past the next tick's slot.
void restBetweenPasses();
// Sleeps a pass whose ticks left the picture as it was until the next tick's slot: as long as
// displaying it would have waited (the window shows at most 30 pictures a second), so the
// passes, and the reading of input between them, keep the rhythm they have while drawing.
void restUntilNextTick();
// Forgets a burst in progress (a fresh start).
void resetScheduler();
