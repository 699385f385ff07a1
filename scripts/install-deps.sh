#!/usr/bin/env bash
# Installs the Debian packages the build, the window and the tests need, when any is missing.
# With arguments, installs those packages instead; --arch ARCH first adds that architecture to
# dpkg (for packages named PACKAGE:ARCH).
# Usage: install-deps.sh [--arch ARCH] [PACKAGE...]
set -euo pipefail

arch=
if [ "${1:-}" = --arch ]; then
    arch=$2
    shift 2
fi
packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
    packages=(
        cmake g++ make pkg-config qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
        libicu-dev libuchardet-dev libxxhash-dev libminizip-dev zlib1g-dev libdeflate-dev libopencc-dev libxcb1-dev
        xvfb openbox x11-utils xdotool fonts-wqy-microhei libxkbcommon-x11-0 qt6-qpa-plugins
        clang-14 libclang-rt-14-dev llvm-14
        desktop-file-utils appstream librsvg2-bin lintian dbus dbus-x11
        imagemagick x11-apps python3 mawk time
        groff-base man-db bash-completion ccache git dpkg-dev
        epubcheck default-jre-headless pandoc shellcheck opencc
    )
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
as_root() {
    if [ ${#sudo[@]} -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "This needs root, and this is neither root nor has sudo. As root, run:" >&2
        echo "  $*" >&2
        exit 1
    fi
    "${sudo[@]}" "$@"
}

updated=
if [ -n "$arch" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch" &&
    [ "$arch" != "$(dpkg --print-architecture)" ]; then
    echo "Adding the architecture $arch"
    as_root dpkg --add-architecture "$arch"
    as_root apt-get update -qq
    updated=1
fi

# A package named without an architecture must be there for this machine's own (or for all):
# OpenCC's library cannot be installed for two architectures at once, so the arm64 or i386
# build's copy takes the place of this machine's, which the next run puts back.
native=$(dpkg --print-architecture)
installed() {
    if [[ $1 == *:* ]]; then
        dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -qx 'install ok installed'
    else
        dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null |
            grep -Eqx "install ok installed ($native|all)"
    fi
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
[ -n "$updated" ] || as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
