#!/usr/bin/env bash
# Long fuzz runs: each target for the given number of seconds (default 600) on a copy of its
# corpus and its past crashes, one after another. Prints, per target, the executions, the time
# and the crashes; a crash is copied into tests/fuzz/regressions/<target>/, which the short runs
# of scripts/test-hardening.sh replay. Build the targets first (scripts/test-hardening.sh).
#   tests/fuzz/long-run.sh [seconds] [target...]
#   TXTMERGE_HARDENING_BUILD_DIR  build folder (default build-asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TXTMERGE_HARDENING_BUILD_DIR:-$root/build-asan}
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for fuzzer in "$build"/fuzz/fuzz_*; do
        [ -x "$fuzzer" ] && targets+=("$(basename "$fuzzer")")
    done
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz; run scripts/test-hardening.sh first" >&2
    exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

found=0
report=()
for name in "${targets[@]}"; do
    fuzzer=$build/fuzz/$name
    work=$build/fuzz-long/$name
    regressions=$root/tests/fuzz/regressions/$name
    rm -rf "$work"
    mkdir -p "$work/corpus"
    cp "$root/tests/fuzz/corpus/$name"/* "$work/corpus/"
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        cp "$regressions"/* "$work/corpus/"
    fi

    echo "== $name: $seconds s (log in $work/log)"
    start=$(date +%s.%N)
    status=0
    "$fuzzer" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1 || status=$?
    elapsed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')

    final_stat() { sed -n "s/^stat::$1: *//p" "$work/log" | tail -n 1; }
    executions=$(final_stat number_of_executed_units)
    rate=$(final_stat average_exec_per_sec)
    seed=$(sed -n 's/^INFO: Seed: *//p' "$work/log" | head -n 1)
    crashes=()
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
        [ -e "$artifact" ] || continue
        mkdir -p "$regressions"
        cp "$artifact" "$regressions/"
        crashes+=("$regressions/$(basename "$artifact")")
    done
    if [ "$status" -ne 0 ] && [ ${#crashes[@]} -eq 0 ]; then
        crashes+=("exit status $status without an artifact; see $work/log")
    fi
    [ ${#crashes[@]} -gt 0 ] && found=1
    line=$(printf '%-16s %12s executions %6s s %8s exec/s  seed %-11s crashes: %s' "$name" \
        "${executions:-?}" "$elapsed" "${rate:-?}" "${seed:-?}" "${#crashes[@]}")
    echo "$line"
    for crash in "${crashes[@]}"; do
        echo "    $crash"
    done
    report+=("$line")
done

echo "== summary"
printf '%s\n' "${report[@]}"
exit $found
