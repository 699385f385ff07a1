#!/usr/bin/env bash
# Runs every test that needs no window (the layers below the window and the command line) on
# the build that scripts/build-arch.sh made for another architecture: under qemu-user for arm64,
# natively for i386 where the kernel runs 32-bit programs (else under qemu-user too). Then checks that architecture's Debian package as the amd64 one is checked
# (lintian, contents).
# Usage: test-arch.sh arm64|i386
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
[[ $arch == arm64 || $arch == i386 ]] || { echo "usage: $0 arm64|i386" >&2; exit 2; }
build=${TXTMERGE_ARCH_BUILD_DIR:-$root/build-$arch}
[ -f "$build/CTestTestfile.cmake" ] || {
    echo "no build at $build: run scripts/build-arch.sh $arch first" >&2
    exit 1
}

echo "== tests on $arch"
(cd "$build" && ctest --output-on-failure --timeout 1200 -L '^(base|encoding|text|io|removal|book|merge|settings|tools)$')

echo "== the same bytes as the amd64 build: corpora C and D, with and without removal"
host_cli=${TXTMERGE_BUILD_DIR:-$root/build}/bin/txtmerge-cli
[ -x "$host_cli" ] || bash "$root/scripts/build.sh"
emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import gen_corpus as g
g.write_c(sys.argv[2], 2016); g.write_d(sys.argv[2], 2016, 1.0)' "$root/bench" "$work"
for corpus in C D; do
    for removal in "" --delete-repeat; do
        options=(-e UTF-8 --add-file-name --add-blank-line)
        if [ -n "$removal" ]; then options+=("$removal"); fi
        "$host_cli" -o "$work/amd64.txt" "${options[@]}" "$work/$corpus"/*.txt
        $emulator "$build/bin/txtmerge-cli" -o "$work/$arch.txt" "${options[@]}" "$work/$corpus"/*.txt
        cmp "$work/amd64.txt" "$work/$arch.txt"
        echo "corpus $corpus ${removal:-without removal}: $(stat -c %s "$work/$arch.txt") bytes, the same"
    done
done

echo "== Debian package for $arch"
bash "$root/tests/package/check-package.sh" cpack "$build" "$root/packaging/txtmerge.contents"
