#!/usr/bin/env bash
# Runs shellcheck on every shell script of the project: the tracked files whose first line names
# sh or bash. Any finding fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts=()
while IFS= read -r -d '' file; do
    if [ -f "$file" ] && head -n1 "$file" | grep -qE '^#!.*[/ ](ba)?sh( |$)'; then
        scripts+=("$file")
    fi
done < <(git ls-files -z 2>/dev/null || find . -path ./build\* -prune -o -type f -print0)
[ ${#scripts[@]} -gt 0 ] || { echo "no shell scripts found under $root" >&2; exit 1; }
shellcheck --external-sources "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, no finding"
