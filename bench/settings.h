// How long the bench measures, read once from the environment at start. The defaults keep
// a whole `make bench` within a few minutes on two cores.
#pragma once

// BENCH_RUN_SECONDS: length of one in-process run of a screen (at least one tick).
extern double runSeconds;
// BENCH_REPEATS: in-process runs per screen; the median is reported.
extern int repeats;
// Median of a few samples; 0 for none.
double median(double* values, int count);
