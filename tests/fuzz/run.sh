#!/bin/sh
# Runs one fuzzer of a build folder, level_fuzz (blueprints) or run_fuzz (run files): first
# every input that ever crashed or hung it (tests/fuzz/regressions, tests/fuzz/run_regressions),
# then fuzzing for SECONDS from its seeds and the corpus kept in the build folder.
# Usage: run.sh level|run BUILD SECONDS [--quiet]
# Anything it finds goes to BUILD/fuzz/findings (BUILD/fuzz-run/findings); a crash, a leak or
# a hang fails the run. With --quiet the fuzzer's running lines go to fuzz.log beside the
# findings and only the end is shown.
set -e
which=$1
build=$2
seconds=$3
quiet=$4
here=$(cd "$(dirname "$0")" && pwd)
case "$which" in
level)
    name=level_fuzz
    work=$build/fuzz
    regressions=$here/regressions
    seeds=$here/corpus
    # -rss_limit_mb: the largest picture the reader accepts takes about 600 MB.
    # -max_len: the seeds are a few hundred bytes; a few kilobytes inflate into pictures
    # far larger than any seed.
    set -- -rss_limit_mb=2048 -max_len=8192
    ;;
run)
    name=run_fuzz
    work=$build/fuzz-run
    regressions=$here/run_regressions
    seeds=$here/run_corpus
    # -max_len: the longest seed is a few kilobytes; the format's words come from run.dict.
    set -- -rss_limit_mb=2048 -max_len=16384 -dict="$here/run.dict"
    ;;
*)
    echo "usage: $0 level|run BUILD SECONDS [--quiet]" >&2
    exit 2
    ;;
esac
fuzzer=$build/tests/fuzz/$name
mkdir -p "$work/corpus" "$work/findings"

# -timeout: a run of one input that takes this long is a hang (a normal one takes
# milliseconds).
set -- "$@" -timeout=10 -artifact_prefix="$work/findings/"

# Each file named on the command line runs once, whole (a corpus folder's inputs would be cut
# to -max_len).
if [ -n "$(find "$regressions" -type f ! -name '*.md' 2>/dev/null)" ]; then
    echo "$name: replaying $regressions"
    find "$regressions" -type f ! -name '*.md' -exec "$fuzzer" "$@" {} + 2>"$work/regressions.log" || {
        cat "$work/regressions.log" >&2
        echo "$name: an input of $regressions fails again" >&2
        exit 1
    }
fi

echo "$name: fuzzing for $seconds s (corpus kept in $work/corpus)"
# The first folder receives new inputs; the seeds are only read.
set -- "$@" -max_total_time="$seconds" -print_final_stats=1 "$work/corpus" "$seeds"
if [ "$quiet" != --quiet ]; then
    exec "$fuzzer" "$@"
fi
status=0
"$fuzzer" "$@" >"$work/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/fuzz.log" >&2
    echo "$name: failed (exit $status); the whole log is $work/fuzz.log," \
        "the input in $work/findings" >&2
    exit "$status"
fi
grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$work/fuzz.log" || true
