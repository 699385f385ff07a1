#!/usr/bin/env bash
# Builds the program for another Debian architecture into build-ARCH/ (or $TXTMERGE_ARCH_BUILD_DIR):
# the command line at bin/txtmerge-cli, the window at bin/txtmerge, and the Debian package of that
# architecture beside them. It first installs what it needs: the architecture in dpkg, the cross
# compiler, that architecture's libraries and, for arm64, qemu-user to run the tests.
# Usage: build-arch.sh arm64|i386 [CMAKE OPTION...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
[[ $arch == arm64 || $arch == i386 ]] || { echo "usage: $0 arm64|i386 [CMAKE OPTION...]" >&2; exit 2; }
shift
build=${TXTMERGE_ARCH_BUILD_DIR:-$root/build-$arch}
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The host's tools (cmake, Qt's moc and rcc, lintian), then the target's compiler and libraries.
bash "$root/scripts/install-deps.sh"
libraries=(qt6-base-dev qt6-tools-dev libicu-dev libuchardet-dev libxxhash-dev libminizip-dev libdeflate-dev libopencc-dev libxcb1-dev
    libharfbuzz-dev)
bash "$root/scripts/install-deps.sh" --arch "$arch" dpkg-dev "crossbuild-essential-$arch" \
    "${libraries[@]/%/:$arch}"

# i386 programs run natively on an amd64 machine whose kernel runs 32-bit programs; some virtual
# machines' kernels do not, and there they run under qemu-user as arm64 ones do.
emulator=()
if [ "$arch" = i386 ]; then
    emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR=)
    probe=$(mktemp -d)
    printf 'int main(void) { return 0; }\n' >"$probe/probe.c"
    i686-linux-gnu-gcc "$probe/probe.c" -o "$probe/probe"
    if ! "$probe/probe" 2>/dev/null; then
        echo "This kernel does not run i386 programs: the tests will run under qemu-i386-static"
        emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR=qemu-i386-static)
    fi
    rm -rf "$probe"
fi

# qemu-user runs the arm64 tests. Qt starts programs with clone(CLONE_PIDFD), which qemu-user
# learned in version 8: Debian 12's own is 7.2, under which the tests could start no program, so
# it comes from bookworm-backports.
if [ "$arch" = arm64 ] || [ "${emulator[*]}" = -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-i386-static ]; then
    # dpkg-query fails when the package is absent: that is version 0, not an error.
    qemu_version=$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null || true)
    qemu_major=$(sed -E 's/^[0-9]+://; s/[.].*//' <<<"$qemu_version")
    if [ "${qemu_major:-0}" -lt 8 ]; then
        sources=/etc/apt/sources.list.d/bookworm-backports.sources
        if [ ! -f "$sources" ]; then
            echo "Adding bookworm-backports for qemu-user-static"
            printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' \
                'Suites: bookworm-backports' 'Components: main' \
                'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
                as_root tee "$sources" >/dev/null
        fi
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            -t bookworm-backports qemu-user-static
    fi
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${emulator[@]}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"

echo "== Debian package for $arch"
rm -f "$build"/txtmerge_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || {
    cat "$build/cpack.log" >&2
    exit 1
}
ls "$build"/txtmerge_*_"$arch".deb
