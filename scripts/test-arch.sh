#!/usr/bin/env bash
# Runs every test that needs no window (the layers below the window and the command line) on
# the build that scripts/build-arch.sh made for another architecture: under qemu-user for arm64,
# natively for i386 where the kernel runs 32-bit programs (else under qemu-user too). Then checks that architecture's Debian package as the amd64 one is checked
# (lintian, contents).
# The amd64 program's output is what the other builds must give; OpenCC's library cannot be
# installed for two architectures at once, so once a build for another has taken the place of
# this machine's, the amd64 program no longer starts: make the reference before, with
# --reference DIR, and pass DIR in TXTMERGE_ARCH_REFERENCE (without it, it is made here).
# Usage: test-arch.sh arm64|i386
#        test-arch.sh --reference DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

options_for() {
    options=(-e UTF-8 --add-file-name --add-blank-line)
    if [ "$1" = removal ]; then options+=(--delete-repeat); fi
}

# Corpora C and D in $1, and the amd64 program's merge of each, with and without removal.
make_reference() {
    local folder=$1 host_cli=${TXTMERGE_BUILD_DIR:-$root/build}/bin/txtmerge-cli
    [ -x "$host_cli" ] || bash "$root/scripts/build.sh"
    python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import gen_corpus as g
g.write_c(sys.argv[2], 2016); g.write_d(sys.argv[2], 2016, 1.0)' "$root/bench" "$folder"
    for corpus in C D; do
        for removal in plain removal; do
            options_for "$removal"
            "$host_cli" -o "$folder/$corpus-$removal.txt" "${options[@]}" "$folder/$corpus"/*.txt
        done
    done
}

if [ "${1:-}" = --reference ]; then
    [ -n "${2:-}" ] || { echo "usage: $0 --reference DIR" >&2; exit 2; }
    mkdir -p "$2"
    make_reference "$2"
    exit 0
fi
arch=${1:-}
[[ $arch == arm64 || $arch == i386 ]] || { echo "usage: $0 arm64|i386" >&2; exit 2; }
build=${TXTMERGE_ARCH_BUILD_DIR:-$root/build-$arch}
[ -f "$build/CTestTestfile.cmake" ] || {
    echo "no build at $build: run scripts/build-arch.sh $arch first" >&2
    exit 1
}

echo "== tests on $arch"
(cd "$build" && ctest --output-on-failure --timeout 1200 -L '^(base|encoding|text|conversion|io|removal|book|chapters|merge|settings|tools)$')

echo "== the same bytes as the amd64 build: corpora C and D, with and without removal"
emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reference=${TXTMERGE_ARCH_REFERENCE:-}
if [ -z "$reference" ]; then
    reference=$work/reference
    make_reference "$reference"
fi
for corpus in C D; do
    for removal in plain removal; do
        options_for "$removal"
        $emulator "$build/bin/txtmerge-cli" -o "$work/$arch.txt" "${options[@]}" \
            "$reference/$corpus"/*.txt
        cmp "$reference/$corpus-$removal.txt" "$work/$arch.txt"
        echo "corpus $corpus, $removal: $(stat -c %s "$work/$arch.txt") bytes, the same"
    done
done

echo "== Debian package for $arch"
bash "$root/tests/package/check-package.sh" cpack "$build" "$root/packaging/txtmerge.contents"
