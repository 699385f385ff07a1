#!/usr/bin/env bash
# Prints the packages that debian/control's Build-Depends asks for a build on this machine, one a
# line: for its own architecture, with the tests (no build profile active), the first of each
# set of alternatives, without versions and architecture qualifiers. scripts/install-deps.sh
# installs them, so that this machine and Debian's tools build from the one list.
# DEB_HOST_ARCH, when set, names the architecture instead.
# Usage: build-depends.sh [CONTROL_FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
control=${1:-$root/debian/control}
[ -f "$control" ] || { echo "no $control" >&2; exit 1; }
awk -v arch="${DEB_HOST_ARCH:-$(dpkg --print-architecture)}" '
    # The field and its continuation lines, up to the next field.
    /^Build-Depends:/ { inside = 1; sub(/^Build-Depends:/, ""); field = $0; next }
    inside && /^[ \t]/ { field = field " " $0; next }
    { inside = 0 }
    # A restriction list [a b] or [!a !b] names the architectures a package is for.
    function for_this_arch(list,    names, n, i, negated, named) {
        n = split(list, names, " ")
        negated = names[1] ~ /^!/
        named = 0
        for (i = 1; i <= n; i++) {
            sub(/^!/, "", names[i])
            if (names[i] == arch) named = 1
        }
        return negated ? !named : named
    }
    # Each <...> group holds when all its terms do; with no profile active, only negated terms
    # (<!nocheck>) hold. A package with groups is wanted when one of them holds.
    function for_no_profile(groups,    rest, group, wanted, terms, n, i, holds) {
        wanted = 0
        rest = groups
        while (match(rest, /<[^>]*>/)) {
            group = substr(rest, RSTART + 1, RLENGTH - 2)
            rest = substr(rest, RSTART + RLENGTH)
            n = split(group, terms, " ")
            holds = 1
            for (i = 1; i <= n; i++) if (terms[i] !~ /^!/) holds = 0
            if (holds) wanted = 1
        }
        return wanted
    }
    END {
        n = split(field, entries, ",")
        for (i = 1; i <= n; i++) {
            entry = entries[i]
            sub(/\|.*/, "", entry)                      # the first alternative
            gsub(/^[ \t]+|[ \t]+$/, "", entry)
            if (entry == "") continue
            if (match(entry, /\[[^]]*\]/) && !for_this_arch(substr(entry, RSTART + 1, RLENGTH - 2)))
                continue
            if (entry ~ /</ && !for_no_profile(entry)) continue
            name = entry
            sub(/[ \t(\[<].*/, "", name)
            sub(/:(native|any)$/, "", name)
            # The compatibility level is a virtual package of debhelper.
            if (name == "debhelper-compat") name = "debhelper"
            print name
        }
    }
' "$control"
