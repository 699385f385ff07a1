#!/usr/bin/env bash
# Checks the command line's manual page and bash completion against the program's own table of
# options, as list_cli_options prints it: the page renders without a warning and has a name
# section; it describes every option under its names and its value's; the completion registers,
# offers every option's names and no other, completes file names where a value is a file and
# exactly the table's words where it is one of them, spaces and all.
# Usage: check-cli-docs.sh LIST_CLI_OPTIONS MAN_PAGE COMPLETION
set -uo pipefail
lister=$1 page=$2 completion=$(realpath "$3")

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
table=$(${TXTMERGE_TEST_EMULATOR:-} "$lister") || fail "$lister failed"
grep -q "^option" <<<"$table" || fail "no option in the table"

# The manual page's option headings: the line after each .TP. A name is matched whole, as the
# page writes it: \-\-name, not followed by more of a name.
headings=$(awk 'previous == ".TP" { print } { previous = $0 }' "$page")
escaped() { local name=${1//-/\\-}; printf '%s' "${name//\\/\\\\}"; }
whole='([^a-z\\]|$)'

offered=$(complete_words -)
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
: >"$probe/probe-file.txt"
# A tab is a blank to read, which would merge the empty fields: they are split at \037 instead.
while IFS=$'\037' read -r kind name letter value completes; do
    [ "$kind" = option ] || continue
    heading=$(grep -E -- "$(escaped "$name")$whole" <<<"$headings" | head -n 1)
    if [ -z "$heading" ]; then
        fail "the manual page has no heading for $name"
    else
        [ -z "$letter" ] || grep -qE -- "$(escaped "$letter")$whole" <<<"$heading" ||
            fail "the manual page's heading of $name lacks $letter: $heading"
        [ -z "$value" ] || grep -qw -- "$value" <<<"$heading" ||
            fail "the manual page's heading of $name lacks its value $value: $heading"
    fi
    for spelling in $name $letter; do
        grep -qx -- "$spelling" <<<"$offered" || fail "the completion does not offer $spelling"
        case $completes in
        words)
            expected=$(grep -P "^word\t$name\t" <<<"$table" | cut -f3- |
                while IFS= read -r word; do printf '%q\n' "$word"; done)
            got=$(complete_words "$spelling" '')
            [ "$got" = "$expected" ] || fail "after $spelling the completion offers: $got"
            ;;
        files)
            got=$(cd "$probe" && complete_words "$spelling" probe-)
            [ "$got" = probe-file.txt ] || fail "after $spelling no file name is completed: $got"
            ;;
        esac
    done
done <<<"$(tr '\t' '\037' <<<"$table")"

# Nothing the completion offers is missing from the table.
names=$(cut -f2,3 <<<"$(grep '^option' <<<"$table")" | tr '\t' '\n' | sed '/^$/d')
while IFS= read -r spelling; do
    grep -qx -- "$spelling" <<<"$names" || fail "the completion offers $spelling, no option"
done <<<"$offered"

[ "$(complete_words --encoding = 'Unicode\ b')" = 'Unicode\ big\ endian' ] ||
    fail "--encoding=Unicode\\ b gives: $(complete_words --encoding = 'Unicode\ b')"
[ "$(complete_words --skip)" = "--skip-missing" ] || fail "--skip gives: $(complete_words --skip)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "manual page and completion in order"
