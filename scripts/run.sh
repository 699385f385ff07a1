#!/usr/bin/env bash
# Builds the program and starts its window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${TXTMERGE_BUILD_DIR:-$root/build}/bin/txtmerge"
