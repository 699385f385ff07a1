#!/usr/bin/env bash
# Compares the packages installed on this machine before and after a run of the test command.
#   check-host-packages.sh snapshot FILE
#       writes the installed packages ("PACKAGE:ARCH VERSION", one a line), dpkg's foreign
#       architectures ("architecture ARCH") and apt's sources and preferences ("apt-source PATH
#       CHECKSUM") to FILE.
#   check-host-packages.sh compare BEFORE AFTER NAMED AUTOMATIC
#       passes when the machine differs only as the test command may change it: the packages
#       added or changed are named in NAMED (the host's own, as scripts/install-deps.sh --list
#       prints them), or apt installed them as dependencies (AUTOMATIC, as `apt-mark showauto`
#       prints them). A package that was there may be upgraded, which apt does when a named
#       one needs a newer version of it. A removed or downgraded package, a package of another
#       architecture than this machine's (or all), a foreign architecture and an apt source
#       added, changed or removed fail it.
set -euo pipefail
usage() {
    echo "usage: $0 snapshot FILE | compare BEFORE AFTER NAMED AUTOMATIC" >&2
    exit 2
}

snapshot() {
    {
        dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\n' |
            awk '$1 ~ /^.i/ { print $2, $3 }'
        dpkg --print-foreign-architectures | sed 's/^/architecture /'
        find /etc/apt -maxdepth 2 -type f \( -path /etc/apt/sources.list \
            -o -path '/etc/apt/sources.list.d/*' -o -path '/etc/apt/preferences.d/*' \) \
            -exec sha256sum {} + | awk '{ print "apt-source", $2, $1 }'
    } | LC_ALL=C sort >"$1"
}

compare() {
    local changes failures=0 package old new
    changes=$(mktemp)
    # shellcheck disable=SC2064
    trap "rm -f '$changes'" RETURN
    awk -v native="$(dpkg --print-architecture)" -v named_file="$3" -v automatic_file="$4" \
        -v before_file="$1" -v changes="$changes" '
        # A package is keyed by PACKAGE:ARCH, an architecture or an apt source by its whole line.
        function key_of(line, fields) {
            split(line, fields, " ")
            return fields[1] ~ /^(architecture|apt-source)$/ ? line : fields[1]
        }
        BEGIN {
            while ((getline line < named_file) > 0) named[line] = 1
            while ((getline line < automatic_file) > 0) automatic[line] = 1
            while ((getline line < before_file) > 0) {
                split(line, fields, " ")
                before[key_of(line)] = fields[2]
            }
        }
        {
            key = key_of($0)
            after[key] = $2
            if (key in before && before[key] == $2) next
            if ($1 == "architecture") { print "architecture added to dpkg: " $2; bad++; next }
            if ($1 == "apt-source") { print "apt source added or changed: " $2; bad++; next }
            changed++
            name = $1; sub(/:[^:]*$/, "", name)
            arch = $1; sub(/^.*:/, "", arch)
            if (arch != native && arch != "all") {
                print "package of another architecture: " $0; bad++
            } else if (key in before && !(name in named)) {
                print $1, before[key], $2 > changes     # an upgrade, or a downgrade
            } else if (!(name in named) && !(name in automatic) && !($1 in automatic)) {
                print "neither named nor installed as a dependency: " $0; bad++
            }
        }
        END {
            for (key in before) if (!(key in after)) {
                if (key ~ /^architecture /) print key " removed from dpkg"
                else if (key ~ /^apt-source /) print "apt source changed or removed: " key
                else print "removed: " key " " before[key]
                bad++
            }
            total = 0
            for (key in after) if (key !~ /^(architecture|apt-source) /) total++
            printf "installed packages: %d, %d of them added or changed\n", total, changed
            exit bad > 0
        }
    ' "$2" || failures=1
    while read -r package old new; do
        if dpkg --compare-versions "$new" gt "$old"; then
            echo "upgraded for a named package: $package $old -> $new"
        else
            echo "downgraded: $package $old -> $new"
            failures=1
        fi
    done <"$changes"
    if [ "$failures" -ne 0 ]; then
        echo "the installed packages changed beyond the host's own" >&2
        return 1
    fi
    echo "each change is a named package, a dependency of one or an upgrade; none removed"
}

case ${1:-} in
snapshot) [ $# -eq 2 ] || usage; snapshot "$2" ;;
compare) [ $# -eq 5 ] || usage; compare "$2" "$3" "$4" "$5" ;;
*) usage ;;
esac
