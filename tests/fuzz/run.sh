#!/bin/sh
# Runs the blueprint fuzzer of a build folder: first every input that ever crashed or hung
# it (tests/fuzz/regressions), then fuzzing for SECONDS from the seeds and the corpus kept in
# the build folder. Usage: run.sh BUILD SECONDS [--quiet]
# Anything it finds goes to BUILD/fuzz/findings; a crash, a leak or a hang fails the run.
# With --quiet the fuzzer's running lines go to BUILD/fuzz/fuzz.log and only the end is shown.
set -e
build=$1
seconds=$2
quiet=$3
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$build/tests/fuzz/level_fuzz
work=$build/fuzz
mkdir -p "$work/corpus" "$work/findings"

# -timeout: a run of one input that takes this long is a hang (a normal one takes
# milliseconds). -rss_limit_mb: the largest picture the reader accepts takes about 600 MB.
# -max_len: the seeds are a few hundred bytes; a few kilobytes inflate into pictures far
# larger than any seed.
set -- -timeout=10 -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$work/findings/"

# Each file named on the command line runs once, whole (a corpus folder's inputs would be cut
# to -max_len).
if [ -n "$(find "$here/regressions" -type f ! -name '*.md' 2>/dev/null)" ]; then
    echo "level_fuzz: replaying tests/fuzz/regressions"
    find "$here/regressions" -type f ! -name '*.md' -exec "$fuzzer" "$@" {} + 2>"$work/regressions.log" || {
        cat "$work/regressions.log" >&2
        echo "level_fuzz: an input of tests/fuzz/regressions fails again" >&2
        exit 1
    }
fi

echo "level_fuzz: fuzzing for $seconds s (corpus kept in $work/corpus)"
# The first folder receives new inputs; the seeds are only read.
set -- "$@" -max_total_time="$seconds" -print_final_stats=1 "$work/corpus" "$here/corpus"
if [ "$quiet" != --quiet ]; then
    exec "$fuzzer" "$@"
fi
status=0
"$fuzzer" "$@" >"$work/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/fuzz.log" >&2
    echo "level_fuzz: failed (exit $status); the whole log is $work/fuzz.log," \
        "the input in $work/findings" >&2
    exit "$status"
fi
grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$work/fuzz.log" || true
