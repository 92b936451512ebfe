// How long the bench measures, read once from the environment at start. The defaults keep
// a whole `make bench` within a few minutes on two cores.
#pragma once

// BENCH_RUN_SECONDS: length of one in-process run of a screen (at least one tick).
extern double runSeconds;
// BENCH_REPEATS: in-process runs per screen; the median is reported.
extern int repeats;
// BENCH_SECONDS: real-time seconds the real game is watched on each screen, one second at a
// time, each second right after an in-process run of the same screen.
extern double realSeconds;
// BENCH_SETTLE_SECONDS: real-time seconds the game runs after it is let go and before it is
// watched, so that the ticks it missed while held are behind it.
extern double settleSeconds;

// Median of a few samples; 0 for none.
double median(double* values, int count);
