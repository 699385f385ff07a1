#!/usr/bin/env bash
# Prints the Debian archives this machine's apt uses for Debian 12 ("bookworm"), one line each in
# the form of a sources.list entry: the release, its updates and its security updates, and with
# --backports also bookworm-backports from the main archive. mmdebstrap takes these lines for the
# throw-away chroots, so that they come from the mirror the machine is set up with.
# Usage: debian-sources.sh [--backports]
set -euo pipefail
declare -A uri_of=()
# The dollar fields are apt's own format, not the shell's.
# shellcheck disable=SC2016
format='$(REPO_URI) $(RELEASE)'
while read -r uri suite; do
    uri_of[$suite]=$uri
done < <(apt-get indextargets --format "$format" 'Identifier: Packages' \
    'Component: main' | sort -u)
[ -n "${uri_of[bookworm]:-}" ] || {
    echo "apt has no source for Debian 12 (bookworm) main: see /etc/apt/sources.list.d/" >&2
    exit 1
}
suites=(bookworm bookworm-updates bookworm-security)
for suite in "${suites[@]}"; do
    if [ -n "${uri_of[$suite]:-}" ]; then echo "deb ${uri_of[$suite]} $suite main"; fi
done
if [ "${1:-}" = --backports ]; then
    echo "deb ${uri_of[bookworm]} bookworm-backports main"
fi
