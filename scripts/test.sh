#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer build of the core with its short fuzz
# runs, the benchmark smoke run, the full suite (offscreen and on a private X server), then the
# Debian packages for this machine, arm64 and i386, built by sbuild in throw-away chroots, with
# the tests of the other architectures and autopkgtest (scripts/test-package.sh). At the end the
# machine's installed packages are compared with those it had at the start: only the host's own
# (scripts/install-deps.sh --list) and what they depend on may have come in, nothing may have
# gone, and this machine's build still starts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TXTMERGE_BUILD_DIR:-$root/build}
host=$(mktemp -d)
trap 'rm -rf "$host"' EXIT
bash "$root/tests/package/check-host-packages.sh" snapshot "$host/before"

bash "$root/scripts/install-deps.sh"
# The package stage builds and tests in user namespaces (the unshare modes of sbuild, mmdebstrap
# and autopkgtest): say so now, not after the suites, where the system refuses them.
if ! refused=$(unshare --user --map-root-user true 2>&1); then
    echo "test.sh: this system refuses user namespaces ($refused); the Debian package stage" \
        "needs them. A chroot cannot have them (the kernel refuses them to a process whose" \
        "root is not its mount namespace's): run the test command on the machine itself, in a" \
        "virtual machine, or in a container with a root of its own (systemd-nspawn, or" \
        "pivot_root in a mount namespace of its own)." >&2
    exit 1
fi
python3 "$root/scripts/check-layers.py"
python3 "$root/scripts/check-file-access.py"
python3 "$root/scripts/check-doc-links.py"
bash "$root/scripts/check-shell.sh"
bash "$root/scripts/check-translations.sh"

bash "$root/scripts/test-hardening.sh"

bash "$root/scripts/build.sh"
echo "== benchmark smoke run"
python3 "$root/bench/run" --scale 0.01 --runs 1 || { echo "benchmark smoke run failed" >&2; exit 1; }

echo "== test suite"
(cd "$build" && bash "$root/scripts/with-x-server.sh" ctest --output-on-failure --timeout 600)

echo "== Debian packages"
bash "$root/scripts/with-subids.sh" bash "$root/scripts/test-package.sh"

echo "== this machine after the run"
bash "$root/tests/package/check-host-packages.sh" snapshot "$host/after"
bash "$root/scripts/install-deps.sh" --list >"$host/named"
apt-mark showauto >"$host/automatic"
bash "$root/tests/package/check-host-packages.sh" compare "$host/before" "$host/after" \
    "$host/named" "$host/automatic"
"$build/bin/txtmerge-cli" --version
