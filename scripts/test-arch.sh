#!/usr/bin/env bash
# Checks the package that scripts/build-package.sh made for another architecture, beyond the
# tests its build ran under that architecture: the package as installed, with the libraries its
# dependencies bring, gives the very bytes of this machine's build, for corpora C and D merged
# with and without the removal of repeated lines; then lintian and the contents, as for every
# package (tests/package/check-package.sh).
# The installed package is a folder of its own: mmdebstrap's extract variant unpacks the .deb
# and what its Depends name, for that architecture, without running anything of theirs, and
# qemu-user runs the program with that folder as its root for libraries (-L). Nothing is
# installed on the machine for it. The command line starts no programs, which is what Debian 12's
# own qemu-user cannot do for Qt, so that one serves.
# Needs an /etc/subuid range for the user: run it through scripts/with-subids.sh.
# Usage: test-arch.sh ARCH
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
[ -n "$arch" ] || { echo "usage: $0 ARCH" >&2; exit 2; }
out=${TXTMERGE_PACKAGE_DIR:-$root/build-deb}
host_cli=${TXTMERGE_BUILD_DIR:-$root/build}/bin/txtmerge-cli
debs=("$out/$arch"/txtmerge_*_"$arch".deb)
[ -f "${debs[0]}" ] || { echo "no package in $out/$arch: run scripts/build-package.sh $arch" >&2; exit 1; }
deb=${debs[0]}
[ -x "$host_cli" ] || bash "$root/scripts/build.sh"

case $arch in
arm64) cpu=aarch64 ;;
*) cpu=$arch ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "== $arch: the package and its dependencies unpacked"
mapfile -t sources < <(bash "$root/scripts/debian-sources.sh")
# A tarball, unpacked here: a folder made in unshare mode would belong to the namespace's root,
# which cannot write to this user's folders. Device nodes are left out; nothing runs there. The
# folders are merged into /usr as on an installed Debian 12: the loader finds libraries without a
# cache only in /usr/lib/TRIPLET (i386's libz.so.1 was not found in /lib/i386-linux-gnu).
mmdebstrap --quiet --mode=unshare --variant=extract --architectures="$arch" \
    --hook-dir=/usr/share/mmdebstrap/hooks/merged-usr \
    --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount --include="$deb" \
    bookworm "$work/root.tar" "${sources[@]}"
mkdir "$work/root"
tar -C "$work/root" --no-same-owner --exclude='./dev/*' -xf "$work/root.tar"
rm "$work/root.tar"
cli=(qemu-"$cpu" -L "$work/root" "$work/root/usr/lib/txtmerge/txtmerge-cli")
"${cli[@]}" --version

echo "== $arch: the same bytes as this machine's build, corpora C and D"
python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import gen_corpus as g
g.write_c(sys.argv[2], 2016); g.write_d(sys.argv[2], 2016, 1.0)' "$root/bench" "$work"
for corpus in C D; do
    for removal in plain removal; do
        options=(-e UTF-8 --add-file-name --add-blank-line)
        [ "$removal" = plain ] || options+=(--delete-repeat)
        "$host_cli" -o "$work/reference.txt" "${options[@]}" "$work/$corpus"/*.txt
        "${cli[@]}" -o "$work/$arch.txt" "${options[@]}" "$work/$corpus"/*.txt
        cmp "$work/reference.txt" "$work/$arch.txt"
        echo "corpus $corpus, $removal: $(stat -c %s "$work/$arch.txt") bytes, the same"
    done
done

echo "== Debian package for $arch"
bash "$root/tests/package/check-package.sh" "$deb" "$root/packaging/txtmerge.contents"
