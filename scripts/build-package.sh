#!/usr/bin/env bash
# Builds the Debian packages as Debian's own tools do. dpkg-buildpackage makes the source package
# (format 3.0 (native)) from the tree's files, the tracked ones and new ones not ignored by git;
# then sbuild builds it for each architecture named, in a throw-away chroot in unshare mode
# (scripts/package-chroot.sh): for this machine's architecture natively, for the others with
# --host, as a cross build. The machine itself gets nothing but the packages sbuild reads.
# The build-time tests (the suite without the window) run in the cross builds, natively for
# i386 and under qemu-user for arm64, inside the chroot. The native build leaves them out where
# the test command has run them on this machine's own build already (TXTMERGE_PACKAGE_CHECK=no).
# Output in build-deb/ (or $TXTMERGE_PACKAGE_DIR): the source package, and a folder for each
# architecture with its txtmerge_*.deb, the debug symbols, the .changes and sbuild's log.
# Needs an /etc/subuid range for the user: run it through scripts/with-subids.sh.
# Usage: build-package.sh ARCH...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${TXTMERGE_PACKAGE_DIR:-$root/build-deb}
[ $# -gt 0 ] || { echo "usage: $0 ARCH..." >&2; exit 2; }
native=$(dpkg --print-architecture)
jobs=${TXTMERGE_JOBS:-$(nproc)}

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
tarball=$(bash "$root/scripts/package-chroot.sh")

echo "== source package txtmerge $version"
rm -rf "$out/source"
tree=$out/source/txtmerge-$version
mkdir -p "$tree"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree"
(cd "$tree" && dpkg-buildpackage --build=source --no-sign >"$out/source/dpkg-buildpackage.log" 2>&1) || {
    cat "$out/source/dpkg-buildpackage.log" >&2
    exit 1
}
dsc=$out/source/txtmerge_$version.dsc
[ -f "$dsc" ] || { echo "dpkg-buildpackage made no $dsc" >&2; exit 1; }

for arch in "$@"; do
    echo "== sbuild for $arch"
    options=(--chroot-mode=unshare --chroot="$tarball" --dist=bookworm --arch-any --no-arch-all
        --no-source --no-run-lintian --no-run-piuparts --no-run-autopkgtest --nolog)
    build_options="parallel=$jobs"
    if [ "$arch" != "$native" ]; then
        # sbuild leaves a cross build's tests out unless told otherwise.
        options+=(--host="$arch" --profiles=cross)
    elif [ "${TXTMERGE_PACKAGE_CHECK:-yes}" = no ]; then
        options+=(--profiles=nocheck)
        build_options="nocheck $build_options"
    fi
    rm -rf "${out:?}/$arch"
    mkdir -p "$out/$arch"
    start=$SECONDS
    if ! (cd "$out/$arch" && DEB_BUILD_OPTIONS=$build_options sbuild "${options[@]}" \
        --build-dir="$out/$arch" "$dsc" >"$out/$arch/sbuild.log" 2>&1); then
        tail -n 150 "$out/$arch/sbuild.log" >&2
        echo "sbuild for $arch failed: $out/$arch/sbuild.log" >&2
        exit 1
    fi
    ls "$out/$arch"/txtmerge_*_"$arch".deb
    echo "sbuild for $arch: $((SECONDS - start)) s"
done
