#!/usr/bin/env bash
# Installs the Debian packages that the build, the window and the tests need on this machine,
# when any is missing: the package's build dependencies as debian/control lists them
# (scripts/build-depends.sh: one list for this machine and for Debian's own tools), and the
# tools that the test command adds (below). Packages are only added, for this machine's own
# architecture, from the sources apt already has, and without their recommendations: what comes
# in is what is named here and what it depends on.
# --list prints the named packages, one a line, and installs nothing. With PACKAGE arguments,
# installs those instead.
# Usage: install-deps.sh [--list | PACKAGE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# What the test command needs beyond the build dependencies: build-essential (which Debian's
# builds take for granted, and dpkg-buildpackage checks for), the private X server, window manager and tools of the window
# tests, their fonts, Qt's platform plugins and translations, clang with its sanitizer runtime
# and the symbolizer its reports and suppressions need, the desktop and packaging checks, the
# shell check, a Java runtime for epubcheck, calibre's ebook-meta and Foliate to read the books
# back, and sbuild, mmdebstrap, autopkgtest and qemu-user for the packages of every
# architecture.
test_tools=(
    build-essential git ccache
    xvfb openbox x11-utils xdotool x11-apps imagemagick dbus dbus-x11 fonts-wqy-microhei
    libxkbcommon-x11-0 qt6-qpa-plugins qt6-translations-l10n
    clang-14 libclang-rt-14-dev llvm-14
    desktop-file-utils appstream librsvg2-bin lintian bash-completion shellcheck mawk
    default-jre-headless calibre foliate
    sbuild mmdebstrap uidmap autopkgtest qemu-user
)

named() {
    bash "$root/scripts/build-depends.sh"
    printf '%s\n' "${test_tools[@]}"
}

if [ "${1:-}" = --list ]; then
    named
    exit 0
fi
packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
    mapfile -t packages < <(named)
fi

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "This needs root, and this is neither root nor has sudo. As root, run:" >&2
        echo "  $*" >&2
        exit 1
    fi
}

# A package counts only when it is there for this machine's own architecture (or for all).
native=$(dpkg --print-architecture)
installed() {
    dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null |
        grep -Eqx "install ok installed ($native|all)"
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
