#!/usr/bin/env bash
# The test command's package stage: the Debian packages built by Debian's own tools and tested.
#  1. scripts/build-package.sh: the source package by dpkg-buildpackage, then sbuild for this
#     machine's architecture and, as cross builds, for arm64 and i386, each in a throw-away
#     chroot; the cross builds run the suite without the window under that architecture.
#  2. lintian on the source package, and scripts/test-arch.sh or tests/package/check-package.sh
#     on each binary one (the same bytes as this machine's build, lintian, the contents).
#  3. autopkgtest on this machine's package, in the same throw-away chroot (debian/tests).
# Nothing is installed on the machine but the tools scripts/install-deps.sh names for it.
# Needs an /etc/subuid range for the user: run it through scripts/with-subids.sh.
# Usage: test-package.sh [ARCH...]   (default: this machine's architecture, arm64, i386)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${TXTMERGE_PACKAGE_DIR:-$root/build-deb}
native=$(dpkg --print-architecture)
architectures=("$@")
[ ${#architectures[@]} -gt 0 ] || architectures=("$native" arm64 i386)

bash "$root/scripts/build-package.sh" "${architectures[@]}"

echo "== lintian on the source package"
status=0
lintian --fail-on error,warning --pedantic --display-info --tag-display-limit 0 \
    "$out"/source/txtmerge_*.dsc >"$out/source/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$out/source/lintian.log" || true
[ "$status" -eq 0 ] || { echo "lintian reported warnings or errors on the source package" >&2; exit 1; }
for arch in "${architectures[@]}"; do
    if [ "$arch" = "$native" ]; then
        bash "$root/tests/package/check-package.sh" "$out/$arch"/txtmerge_*_"$arch".deb \
            "$root/packaging/txtmerge.contents"
    else
        bash "$root/scripts/test-arch.sh" "$arch"
    fi
done

if [[ " ${architectures[*]} " == *" $native "* ]]; then
    echo "== autopkgtest on txtmerge for $native"
    start=$SECONDS
    rm -rf "$out/autopkgtest"
    # The chroot's package lists are a week old at most: read them anew first.
    if ! autopkgtest --output-dir="$out/autopkgtest" --summary="$out/autopkgtest.summary" \
        --setup-commands='apt-get update -qq' \
        "$out/$native"/txtmerge_*_"$native".deb "$out"/source/txtmerge_*.dsc \
        -- unshare --release bookworm --arch "$native" \
        --tarball "$(bash "$root/scripts/package-chroot.sh")" >"$out/autopkgtest.log" 2>&1; then
        tail -n 80 "$out/autopkgtest.log" >&2
        echo "autopkgtest failed: $out/autopkgtest.log" >&2
        exit 1
    fi
    cat "$out/autopkgtest.summary"
    echo "autopkgtest: $((SECONDS - start)) s"
fi
