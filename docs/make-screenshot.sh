#!/usr/bin/env bash
# Takes docs/screenshot.png: the window with three chapter files dragged in from a second
# program, on a private X server with a window manager. Chapter 3 is missing, so the chapter check
# marks the row of chapter 2 and sums it up in the status line; step 2's conversion list shows a
# choice (简体→繁体（台湾用词）). Builds nothing; give it a build folder that holds
# bin/txtmerge and tests/txtmerge_dragsource. The window speaks the locale's language (LANG,
# zh_CN.UTF-8 unless given): docs/screenshot-en.png is en_US.UTF-8, docs/screenshot-zh-TW.png
# zh_TW.UTF-8.
#   docs/make-screenshot.sh [build-folder] [output.png] [LANG]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(realpath -m "${2:-$root/docs/screenshot.png}")
lang=${3:-zh_CN.UTF-8}
for program in "$build/bin/txtmerge" "$build/tests/txtmerge_dragsource"; do
    [ -x "$program" ] || { echo "missing $program; build first" >&2; exit 1; }
done

if [ -z "${TXTMERGE_SCREENSHOT_INNER:-}" ]; then
    TXTMERGE_SCREENSHOT_INNER=1 exec "$root/scripts/with-x-server.sh" "$0" "$build" "$out" "$lang"
fi

# From here on DISPLAY is the private server. The program runs from a copy with a Data folder
# that holds only the conversion's choice, so the shot shows a first start otherwise and the
# build's own settings stay untouched. The home
# folder, which the output folder shows, is a neutral name; it need not exist.
work=$(mktemp -d)
files=$(mktemp -d /tmp/文稿.XXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work" "$files"
}
trap cleanup EXIT
mkdir -p "$work/program/Data"
printf '[Main]\nConversion=s2twp\n' >"$work/program/Data/Config.ini"
cp "$build/bin/txtmerge" "$work/program/"
printf '第一章 开端\n天色将明。\n' >"$files/第一章.txt"
for i in $(seq 200); do printf '第二章 第%d行 some notes\n' "$i"; done >"$files/第二章 notes.txt"
printf '第四章 远行\n天色已晚。\n' >"$files/第四章.txt"

LANG=$lang LC_ALL='' LC_MESSAGES='' LANGUAGE='' HOME=/home/user "$work/program/txtmerge" &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name 'Tessane txt' | head -n1)
"$build/tests/txtmerge_dragsource" "$files/第一章.txt" "$files/第二章 notes.txt" "$files/第四章.txt" &
pids+=($!)
source=$(xdotool search --sync --onlyvisible --name 'txtmerge drag source' | head -n1)
sleep 0.5  # let the window manager place both windows

geometry() {  # prints X Y WIDTH HEIGHT of a window
    xdotool getwindowgeometry "$1" |
        sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p; s/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' |
        tr '\n' ' '
}
read -r sx sy sw sh <<<"$(geometry "$source")"
read -r wx wy ww wh <<<"$(geometry "$window")"
from_x=$((sx + sw / 2)) from_y=$((sy + sh / 2))
# The file list fills the upper part of the window.
to_x=$((wx + ww / 2)) to_y=$((wy + wh * 3 / 10))

# Drops between two programs arrive only when the pointer moves with pauses.
xdotool mousemove "$from_x" "$from_y"; sleep 0.2
xdotool mousedown 1; sleep 0.3
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((from_x + (to_x - from_x) * step / 6)) $((from_y + (to_y - from_y) * step / 6))
    sleep 0.1
done
sleep 0.3
xdotool mouseup 1
sleep 0.5
kill "${pids[1]}"
xdotool mousemove 0 0
sleep 1  # the chapter check runs beside the window, a moment after the list changes

/usr/bin/import -window "$window" -frame "$out"
echo "wrote $out"
