#!/usr/bin/env bash
# Makes the throw-away build and test system that sbuild and autopkgtest unpack for each run, and
# prints its path: a Debian 12 chroot for this machine's architecture (the buildd set, which
# builds for it and, with sbuild --host, for the others), as a tarball made by mmdebstrap in
# unshare mode. It holds qemu-user from bookworm-backports, which runs the arm64 tests (Debian
# 12's own, 7.2, cannot start a program the way Qt does: clone with CLONE_PIDFD), and apt-utils,
# which autopkgtest uses for the packages under test. The tarball is
# kept in ~/.cache/txtmerge (or $XDG_CACHE_HOME/txtmerge) and made anew when it is older than a
# week; nothing on the machine outside that folder changes.
# Needs mmdebstrap, uidmap and an /etc/subuid range for the user (scripts/with-subids.sh).
# Usage: package-chroot.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/txtmerge
tarball=$cache/bookworm-$(dpkg --print-architecture).tar

if [ -f "$tarball" ] && [ -z "$(find "$tarball" -mtime +6)" ]; then
    echo "$tarball"
    exit 0
fi

mkdir -p "$cache"
mapfile -t sources < <(bash "$root/scripts/debian-sources.sh" --backports)
echo "Making the build chroot $tarball" >&2
partial=$(mktemp "$cache/partial.XXXXXX.tar")
trap 'rm -f "$partial"' EXIT
mmdebstrap --quiet --mode=unshare --variant=buildd --include=apt-utils,qemu-user/bookworm-backports \
    bookworm "$partial" "${sources[@]}" >&2
mv "$partial" "$tarball"
echo "$tarball"
