#!/usr/bin/env bash
# Checks the command line's manual page and bash completion against the program itself: the page
# renders without a warning and has a name section, the completion registers, offers every long
# option that --help lists and completes the encoding names, spaces and all.
# Usage: check-cli-docs.sh TXTMERGE_CLI MAN_PAGE COMPLETION
set -uo pipefail
cli=$1 page=$2 completion=$3

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

warnings=$(groff -Tutf8 -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || fail "groff -Tutf8 -ww -z -man $page: $warnings"
lexgrog "$page" | grep -q ': "txtmerge-cli - ' || fail "lexgrog finds no name section in $page"

registered=$(bash -c 'source "$1" && complete -p txtmerge-cli' bash "$completion" 2>&1)
[ "$registered" = "complete -F _txtmerge_cli txtmerge-cli" ] ||
    fail "the completion does not register: $registered"

# Completes the words given after the program's name and prints one candidate a line.
complete_words() {
    bash -c 'source "$1"; shift; COMP_WORDS=(txtmerge-cli "$@"); COMP_CWORD=$#
        _txtmerge_cli; printf "%s\n" "${COMPREPLY[@]}"' bash "$completion" "$@"
}

# A build for another processor runs through the emulator the test command names.
help=$(${TXTMERGE_TEST_EMULATOR:-} "$cli" --help) || fail "$cli --help failed"
options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[ -n "$options" ] || fail "no long option in --help"
offered=$(complete_words --)
for option in $options; do
    grep -qx -- "$option" <<<"$offered" || fail "the completion does not offer $option"
    grep -q -- "${option//-/\\\\-}" "$page" || fail "the manual page does not describe $option"
done

expected=$'ANSI\nUnicode\nUnicode\\ big\\ endian\nASCII\nUTF-8\nUTF-7\nauto'
[ "$(complete_words -e '')" = "$expected" ] || fail "encodings after -e: $(complete_words -e '')"
[ "$(complete_words --encoding = 'Unicode\ b')" = 'Unicode\ big\ endian' ] ||
    fail "--encoding=Unicode\\ b gives: $(complete_words --encoding = 'Unicode\ b')"
[ "$(complete_words --skip)" = "--skip-missing" ] || fail "--skip gives: $(complete_words --skip)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "manual page and completion in order"
