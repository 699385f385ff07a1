#!/usr/bin/env bash
# Installs the Debian packages the build, the window and the tests need, when any is missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config qt6-base-dev libicu-dev libxcb1-dev
    xvfb openbox x11-utils xdotool fonts-wqy-microhei
    clang-14 libclang-rt-14-dev
    desktop-file-utils appstream librsvg2-bin
    imagemagick x11-apps python3 mawk time
    groff-base man-db bash-completion
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
