#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer build of the core with its short fuzz
# runs, the benchmark smoke run, then the full suite (offscreen and on a private X server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TXTMERGE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
python3 "$root/scripts/check-layers.py"

if [ -x "$root/scripts/test-hardening.sh" ]; then
    "$root/scripts/test-hardening.sh"
fi

"$root/scripts/build.sh"
if [ -x "$root/bench/run" ]; then
    echo "== benchmark smoke run"
    "$root/bench/run" --scale 0.01 --runs 1 || { echo "benchmark smoke run failed" >&2; exit 1; }
fi

echo "== test suite"
cd "$build"
"$root/scripts/with-x-server.sh" ctest --output-on-failure --timeout 600
