#!/usr/bin/env bash
# The reading of Build-Depends that scripts/install-deps.sh installs from (build-depends.sh): a
# control file with each form debian/control uses, read for two architectures.
set -uo pipefail
reader=$(dirname "$0")/../../scripts/build-depends.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/control" <<'CONTROL'
Source: example
Build-Depends: debhelper-compat (= 13), cmake (>= 3.22),
 qt6-base-dev,
 qt6-base-dev:native <cross>,
 python3:native <!nocheck>,
 opencc <!nocheck !cross>,
 qemu-user (>= 1:8) [!amd64 !i386] <cross !nocheck>,
 neon-tool [arm64],
 libfoo-dev | libfoo-compat-dev,
 docs-tool <!nodoc> <cross>,
Standards-Version: 4.6.2

Package: example
Depends: not-a-build-dependency
CONTROL

failures=0
check() {
    local arch=$1 expected=$2 got
    got=$(DEB_HOST_ARCH=$arch bash "$reader" "$work/control" | tr '\n' ' ')
    if [ "$got" != "$expected " ]; then
        echo "FAIL: for $arch: got '$got', expected '$expected '" >&2
        failures=$((failures + 1))
    fi
}
check amd64 "debhelper cmake qt6-base-dev python3 opencc libfoo-dev docs-tool"
check arm64 "debhelper cmake qt6-base-dev python3 opencc neon-tool libfoo-dev docs-tool"

# The project's own list names what the build cannot do without.
got=$(bash "$reader" | tr '\n' ' ')
for package in debhelper cmake qt6-base-dev libminizip-dev zlib1g-dev libopencc-dev epubcheck; do
    [[ " $got" == *" $package "* ]] || { echo "FAIL: debian/control lacks $package" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || exit 1
echo "Build-Depends read in order"
