#!/usr/bin/env bash
# The comparison of the installed packages before and after a run (check-host-packages.sh): each
# case changes one list of a small machine and expects the comparison to pass, or to fail naming
# the change. The cross builds once replaced this machine's OpenCC with another architecture's:
# the removal and the foreign package are what it must catch.
set -uo pipefail
check=$(dirname "$0")/check-host-packages.sh
native=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

printf '%s\n' "libopencc1.1:$native 1.1.6-3" "opencc:$native 1.1.6-3" "base-files:$native 12.4" \
    >"$work/before"
printf '%s\n' opencc sbuild qemu-user >"$work/named"
printf '%s\n' libsbuild-perl >"$work/automatic"

# case name | lines to add to the list after the run | a line to take out | expected: pass or a text the failure shows
cases=(
    "unchanged||-|pass"
    "named and their dependencies added, a named one upgraded|sbuild:all 0.85.0;libsbuild-perl:all 0.85.0;qemu-user:$native 1:7.2;opencc:$native 1.1.7-1|opencc:$native 1.1.6-3|pass"
    "the host's library removed||libopencc1.1:$native 1.1.6-3|removed: libopencc1.1:$native"
    "another architecture's library added|libopencc1.1:arm64 1.1.6-3|-|package of another architecture: libopencc1.1:arm64"
    "a package neither named nor a dependency|cowsay:all 3.03|-|neither named nor installed as a dependency: cowsay:all"
    "an architecture added to dpkg|architecture arm64|-|architecture added to dpkg: arm64"
    "an apt source added|apt-source /etc/apt/sources.list.d/backports.sources 0123abcd|-|apt source added or changed: /etc/apt/sources.list.d/backports.sources"
    "a package there before upgraded for a named one|base-files:$native 12.5|base-files:$native 12.4|pass"
    "a package there before downgraded|base-files:$native 12.3|base-files:$native 12.4|downgraded: base-files:$native 12.4 -> 12.3"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name added removed expected <<<"$entry"
    grep -vxF -- "$removed" "$work/before" >"$work/after"
    [ -z "$added" ] || tr ';' '\n' <<<"$added" >>"$work/after"
    LC_ALL=C sort -o "$work/after" "$work/after"
    output=$(bash "$check" compare "$work/before" "$work/after" "$work/named" "$work/automatic" 2>&1)
    status=$?
    if [ "$expected" = pass ]; then
        [ "$status" -eq 0 ] || { echo "FAIL: $name: $output" >&2; failures=$((failures + 1)); }
    elif [ "$status" -eq 0 ] || [[ $output != *"$expected"* ]]; then
        echo "FAIL: $name: status $status, expected a failure naming '$expected': $output" >&2
        failures=$((failures + 1))
    fi
done

# A snapshot of this machine reads as unchanged against itself.
bash "$check" snapshot "$work/snapshot" || { echo "FAIL: snapshot" >&2; failures=$((failures + 1)); }
grep -q "^dpkg:$native " "$work/snapshot" || { echo "FAIL: the snapshot lacks dpkg" >&2; failures=$((failures + 1)); }
bash "$check" compare "$work/snapshot" "$work/snapshot" /dev/null /dev/null >/dev/null ||
    { echo "FAIL: a snapshot differs from itself" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "${#cases[@]} cases and a snapshot: in order"
