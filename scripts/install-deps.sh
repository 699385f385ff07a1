#!/usr/bin/env bash
# Installs the Debian packages the build, the window and the tests need, when any is missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config qt6-base-dev libicu-dev libuchardet-dev libxxhash-dev libxcb1-dev
    xvfb openbox x11-utils xdotool fonts-wqy-microhei
    clang-14 libclang-rt-14-dev
    desktop-file-utils appstream librsvg2-bin lintian dbus dbus-x11
    imagemagick x11-apps python3 mawk time
    groff-base man-db bash-completion ccache
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Missing Debian packages, and this is neither root nor has sudo. As root, run:" >&2
        echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
