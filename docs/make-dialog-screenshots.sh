#!/usr/bin/env bash
# Takes the book options and rules dialogs' screenshots on a private X server with a window
# manager:
#   docs/book-options.png   书籍选项…, opened from the window with the same files listed, the
#                           title and author taken from the output's name, the made cover
#   docs/rules-dialog.png   the dialog's heading rules, opened from the window with three
#                           chapter files listed and .epub chosen
#   docs/rules-preview.png  its preview of those files: the rule the book uses, each heading
#                           with its level, each line the cleanup rules (the presets
#                           watermarks and title-suffixes, stored as a user keeps them) change
# Builds nothing; give it a build folder that holds tests/txtmerge_dialogshots. The window speaks
# the locale's language (LANG, zh_CN.UTF-8 unless given).
#   docs/make-dialog-screenshots.sh [build-folder] [output-folder] [LANG]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(realpath -m "${2:-$root/docs}")
lang=${3:-zh_CN.UTF-8}
shot=$build/tests/txtmerge_dialogshots
[ -x "$shot" ] || { echo "missing $shot; build first" >&2; exit 1; }

if [ -z "${TXTMERGE_SCREENSHOT_INNER:-}" ]; then
    TXTMERGE_SCREENSHOT_INNER=1 exec "$root/scripts/with-x-server.sh" "$0" "$build" "$out" "$lang"
fi

# From here on DISPLAY is the private server. The helper keeps its settings and rules in a
# program folder of its own, so the build's stay untouched.
mkdir -p "$out"
LANG=$lang LC_ALL='' LC_MESSAGES='' LANGUAGE='' HOME=/home/user "$shot" "$out"
