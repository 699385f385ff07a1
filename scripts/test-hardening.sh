#!/usr/bin/env bash
# The hardening checks: the widget-free core and its tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) and run whole, then every fuzz target replays its past
# crashes and runs a few seconds from a fixed seed on its committed corpus. Any sanitizer report,
# failed check or crash fails the run. Then the core and its tests built with ThreadSanitizer in
# a folder of their own and run whole: the read-ahead, the page-faulting helper and the save's
# flush run beside the caller.
#   TXTMERGE_HARDENING_BUILD_DIR  build folder (default build-asan)
#   TXTMERGE_TSAN_BUILD_DIR       ThreadSanitizer build folder (default build-tsan)
#   TXTMERGE_FUZZ_SECONDS         length of each short fuzz run (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TXTMERGE_HARDENING_BUILD_DIR:-$root/build-asan}
seconds=${TXTMERGE_FUZZ_SECONDS:-5}
tsan_build=${TXTMERGE_TSAN_BUILD_DIR:-$root/build-tsan}

# The reports name their frames through LLVM's symbolizer (package llvm-14), which Debian puts
# on the search path only under its versioned name: without it the frames stay <null> and the
# suppressions in tests/tsan.supp match nothing.
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$symbolizer" ] || { echo "no $symbolizer: install llvm-14 (scripts/install-deps.sh)" >&2; exit 1; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:external_symbolizer_path=$symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:external_symbolizer_path=$symbolizer
# Leaks inside the libraries we call, on their own error paths, that no caller can free.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

echo "== sanitizer build in $build"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" "${launcher[@]}" -DTXTMERGE_CORE_ONLY=ON \
    -DTXTMERGE_SANITIZE=ON -DTXTMERGE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

echo "== sanitizer test suite"
(cd "$build" && ctest --output-on-failure --timeout 300)

echo "== short fuzz runs"
targets=()
for fuzzer in "$build"/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] && targets+=("$fuzzer")
done
if [ ${#targets[@]} -lt 2 ]; then
    echo "no fuzz targets were built in $build/fuzz" >&2
    exit 1
fi

for fuzzer in "${targets[@]}"; do
    name=$(basename "$fuzzer")
    corpus=$root/tests/fuzz/corpus/$name
    regressions=$root/tests/fuzz/regressions/$name
    work=$build/fuzz-short/$name
    rm -rf "$work"
    mkdir -p "$work/new"
    fail() {
        tail -n 80 "$work/log" >&2
        echo "$name: $1; see $work/" >&2
        exit 1
    }

    # Every input that once crashed, run once each.
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        "$fuzzer" -timeout=25 "$regressions"/* >"$work/log" 2>&1 || fail "a past crash is back"
    fi
    # New units go to a scratch folder: the committed corpus is only read.
    [ -d "$corpus" ] || fail "no seed corpus at $corpus"
    "$fuzzer" -seed=1 -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/new" "$corpus" >"$work/log" 2>&1 || fail "crash"
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    echo "$name: ${executions:-?} executions in ${seconds} s, no crash"
done

echo "== ThreadSanitizer build in $tsan_build"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$tsan_build" -DTXTMERGE_CORE_ONLY=ON \
    -DTXTMERGE_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tsan_build" -j"$(nproc)"

echo "== ThreadSanitizer test suite"
# halt_on_error: any report fails the test that made it, and with it the run. This clang's
# ThreadSanitizer stops on a check of its own in a child that Qt starts (QProcess forks with
# clone), so the tests that start processes are left out here: the command-line tests whole,
# and single cases elsewhere that skip when TXTMERGE_NO_CHILD_PROCESSES is set.
# ignore_noninstrumented_modules: what the uninstrumented Qt libraries do among their own
# threads (a made cover's fills shared out on Qt's thread pool) is theirs; the program's own
# accesses are all instrumented and still checked.
(cd "$tsan_build" && TXTMERGE_NO_CHILD_PROCESSES=1 \
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1:ignore_noninstrumented_modules=1:suppressions=$root/tests/tsan.supp:external_symbolizer_path=$symbolizer \
    ctest --output-on-failure --timeout 600 -E '^tst_cli$')
