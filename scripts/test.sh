#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer build of the core with its short fuzz
# runs, the benchmark smoke run, the full suite (offscreen and on a private X server), then the
# builds for arm64 and i386 with their tests that need no window, and their packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TXTMERGE_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
python3 "$root/scripts/check-layers.py"
python3 "$root/scripts/check-file-access.py"
bash "$root/scripts/check-shell.sh"
bash "$root/scripts/check-translations.sh"

bash "$root/scripts/test-hardening.sh"

bash "$root/scripts/build.sh"
echo "== benchmark smoke run"
python3 "$root/bench/run" --scale 0.01 --runs 1 || { echo "benchmark smoke run failed" >&2; exit 1; }

echo "== test suite"
(cd "$build" && bash "$root/scripts/with-x-server.sh" ctest --output-on-failure --timeout 600)

# The same program on the other Debian architectures: built, tested without a window, packaged,
# and giving the amd64 program's bytes, which are made first: their builds take the place of
# this machine's OpenCC library.
reference=$(mktemp -d)
trap 'rm -rf "$reference"' EXIT
bash "$root/scripts/test-arch.sh" --reference "$reference"
for arch in arm64 i386; do
    echo "== $arch"
    bash "$root/scripts/build-arch.sh" "$arch"
    TXTMERGE_ARCH_REFERENCE=$reference bash "$root/scripts/test-arch.sh" "$arch"
done
