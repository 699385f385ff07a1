#!/usr/bin/env bash
# Runs every test that needs no window (base, text, io, merge, settings and the command line) on
# the build that scripts/build-arch.sh made for another architecture: under qemu-user for arm64,
# natively for i386. Then checks that architecture's Debian package as the amd64 one is checked
# (lintian, contents).
# Usage: test-arch.sh arm64|i386
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
case $arch in
    arm64 | i386) ;;
    *)
        echo "usage: $0 arm64|i386" >&2
        exit 2
        ;;
esac
build=${TXTMERGE_ARCH_BUILD_DIR:-$root/build-$arch}
[ -f "$build/CTestTestfile.cmake" ] || {
    echo "no build at $build: run scripts/build-arch.sh $arch first" >&2
    exit 1
}

echo "== tests on $arch"
(cd "$build" && ctest --output-on-failure --timeout 1200 -L '^(base|text|io|merge|settings|tools)$')

echo "== Debian package for $arch"
bash "$root/tests/package/check-package.sh" cpack "$build" "$root/packaging/txtmerge.contents"
