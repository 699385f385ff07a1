#!/usr/bin/env bash
# Checks the window's translations against its sources: lupdate reads the texts marked for
# translation and merges them into copies of the .ts files; the check fails when that changes a
# file (a text added, changed or gone since the .ts was last updated), or when an entry is
# unfinished or obsolete. With --update it writes lupdate's result back into the repository
# instead, for a translator to fill in.
# Usage: check-translations.sh [--update]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$root/src/app/translations
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
[ -x "$lupdate" ] || lupdate=$(command -v lupdate6 || command -v lupdate)

update=
[ "${1:-}" = --update ] && update=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$folder"/txtmerge_*.ts; do
    name=$(basename "$ts")
    cp "$ts" "$work/$name"
    # The window's four layers hold every text it shows, and the conversion the words of its
    # list; the sources are Simplified Chinese.
    "$lupdate" -silent -locations none -source-language zh_CN \
        "$root/src/app" "$root/src/filelist" "$root/src/dialogs" "$root/src/shell" \
        "$root/src/conversion" \
        -ts "$work/$name"
    if [ -n "$update" ]; then
        cp "$work/$name" "$ts"
        continue
    fi
    if ! cmp -s "$ts" "$work/$name"; then
        echo "$name is behind the sources (run scripts/check-translations.sh --update):" >&2
        diff -u "$ts" "$work/$name" >&2 || true
        status=1
    fi
    if grep -nE 'type="(unfinished|obsolete|vanished)"' "$work/$name" >&2; then
        echo "$name has unfinished or obsolete entries (above)" >&2
        status=1
    fi
done
if [ -z "$update" ] && [ $status -eq 0 ]; then
    languages=("$folder"/txtmerge_*.ts)
    echo "translations: every text translated (${#languages[@]} languages)"
fi
exit $status
