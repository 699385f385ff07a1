#!/usr/bin/env bash
# The loader looks for the programs' libraries only in absolute folders: run from an empty
# folder, it is asked to list what each program loads (it runs none of it) and tells, with
# LD_DEBUG, every file it tries. A relative name (an empty or relative entry in a run path) is
# a library that a file planted in the working directory would replace.
#   check-library-search.sh PROGRAM...
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for program in "$@"; do
    program=$(realpath "$program")
    trace=$(cd "$work" && LD_TRACE_LOADED_OBJECTS=1 LD_DEBUG=libs "$program" 2>&1 >/dev/null)
    tried=$(grep -c 'trying file=' <<<"$trace")
    relative=$(grep 'trying file=[^/]' <<<"$trace" | sed 's/.*trying file=//' | sort -u)
    if [ "$tried" -eq 0 ] && ! grep -q 'find library=' <<<"$trace"; then
        echo "FAIL: $program: the loader told nothing of its search"
        failures=$((failures + 1))
    elif [ -n "$relative" ]; then
        echo "FAIL: $program looks for libraries in the working directory:"
        head -n 5 <<<"$relative" | awk '{ print "    " $0 }'
        failures=$((failures + 1))
    else
        echo "ok: $program: $tried files tried, each by an absolute path"
    fi
done
exit $((failures > 0))
