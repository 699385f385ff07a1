#!/usr/bin/env bash
# Checks a built Debian package: its name, version and relations, lintian (no error or warning;
# the pedantic and informational findings are shown), and what it installs against the list kept
# in the source tree.
# Usage: check-package.sh DEB EXPECTED_CONTENTS
# The list holds one line per entry, in the order of the paths: the type and permissions, then
# the path (and a link's target), as `dpkg-deb --contents` shows them without owner, size and
# time.
set -uo pipefail
deb=$1 expected=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

[ "$(dpkg-deb --field "$deb" Package)" = txtmerge ] || fail "the package is not named txtmerge"
# The package's version is the project's: debian/changelog follows CMakeLists.txt.
project_version=$(sed -nE 's/^project\(txtmerge VERSION ([0-9.]+) .*/\1/p' "$root/CMakeLists.txt")
version=$(dpkg-deb --field "$deb" Version)
[ "$version" = "$project_version" ] ||
    fail "the package's version $version is not the project's $project_version"
# The dependencies come from the programs' libraries, not from a hand-written list.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libicu libopencc libc6; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
[ "$recommends" = qt6-translations-l10n ] || fail "Recommends is '$recommends'"

# Warnings and errors fail the check; the pedantic and informational findings are shown.
lintian --fail-on error,warning --pedantic --display-info --tag-display-limit 0 "$deb" 2>&1 |
    grep -v 'running with root privileges' >"$out/lintian.log"
lintian_status=${PIPESTATUS[0]}
echo "lintian $(basename "$deb"):"
sed 's/^/  /' "$out/lintian.log"
[ "$lintian_status" -eq 0 ] || fail "lintian reported warnings or errors (status $lintian_status)"

# In the order of the paths: dpkg-deb lists the links last.
dpkg-deb --contents "$deb" | sed -E 's/^(\S+)\s+\S+\s+\S+\s+\S+\s+\S+\s+/\1 /' |
    LC_ALL=C sort -k2 >"$out/contents"
if ! diff -u "$expected" "$out/contents"; then
    fail "the package's contents differ from $expected (- expected, + packaged)"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") in order"
