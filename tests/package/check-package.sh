#!/usr/bin/env bash
# Builds the Debian package from the build tree, runs lintian on it and compares what it installs
# with the list kept in the source tree.
# Usage: check-package.sh CPACK BUILD_DIR EXPECTED_CONTENTS
# The list holds one line per entry: the type and permissions, then the path (and a link's
# target), as `dpkg-deb --contents` shows them without owner, size and time.
set -uo pipefail
cpack=$1 build=$2 expected=$3

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! (cd "$build" && "$cpack" -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
    cat "$out/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi
packages=("$out"/txtmerge_*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "FAIL: cpack made no single txtmerge_*.deb: ${packages[*]}" >&2
    exit 1
fi
deb=${packages[0]}

[ "$(dpkg-deb --field "$deb" Package)" = txtmerge ] || fail "the package is not named txtmerge"
# The dependencies come from the programs' libraries, not from a hand-written list.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libicu libc6; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# Errors fail the test; warnings are shown.
lintian --fail-on error --pedantic --tag-display-limit 0 "$deb" 2>&1 |
    grep -v 'running with root privileges' >"$out/lintian.log"
lintian_status=${PIPESTATUS[0]}
cat "$out/lintian.log"
[ "$lintian_status" -eq 0 ] || fail "lintian reported errors (status $lintian_status)"

dpkg-deb --contents "$deb" | sed -E 's/^(\S+)\s+\S+\s+\S+\s+\S+\s+\S+\s+/\1 /' >"$out/contents"
if ! diff -u "$expected" "$out/contents"; then
    fail "the package's contents differ from $expected (- expected, + packaged)"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") in order"
