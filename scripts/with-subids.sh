#!/usr/bin/env bash
# Runs a command with a range of subordinate user and group ids for this user, which sbuild,
# mmdebstrap and autopkgtest need for their chroots in unshare mode. A user who has no range in
# /etc/subuid and /etc/subgid (root, on most machines) gets one of 65536 ids past every range
# there for the time of the command; the line is removed again afterwards, and a file that was
# not there before goes again.
# Usage: with-subids.sh COMMAND [ARGUMENT...]
set -euo pipefail
user=$(id -un)
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

added=()
created=()
cleanup() {
    local file
    for file in "${added[@]}"; do
        as_root sed -i "\\|^$user:$start:65536\$|d" "$file"
    done
    for file in "${created[@]}"; do
        [ -s "$file" ] || as_root rm -f "$file"
    done
}
trap cleanup EXIT

# The first id past every range in either file, and past the ids of ordinary users.
start=100000
for file in /etc/subuid /etc/subgid; do
    [ -f "$file" ] || continue
    while IFS=: read -r _ first count; do
        [[ $first =~ ^[0-9]+$ && $count =~ ^[0-9]+$ ]] || continue
        [ $((first + count)) -le "$start" ] || start=$((first + count))
    done <"$file"
done
for file in /etc/subuid /etc/subgid; do
    if [ -f "$file" ] && grep -q "^$user:" "$file"; then
        continue
    fi
    [ -f "$file" ] || created+=("$file")
    echo "Adding the subordinate ids $user:$start:65536 to $file for this run" >&2
    echo "$user:$start:65536" | as_root tee -a "$file" >/dev/null
    added+=("$file")
done
"$@"
