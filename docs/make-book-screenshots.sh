#!/usr/bin/env bash
# Takes docs/book-chapter.png and docs/book-contents.png: a book made by the command line from
# three chapter files, open in Foliate (Debian's e-book reader, package foliate) on a private X
# server: a chapter, then its table of contents (F9). Builds nothing; give it a build folder
# that holds bin/txtmerge-cli.
#   docs/make-book-screenshots.sh [build-folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ -x "$build/bin/txtmerge-cli" ] || { echo "missing $build/bin/txtmerge-cli; build first" >&2; exit 1; }
command -v foliate >/dev/null || { echo "foliate is not installed (apt-get install foliate)" >&2; exit 1; }

if [ -z "${TXTMERGE_SCREENSHOT_INNER:-}" ]; then
    TXTMERGE_SCREENSHOT_INNER=1 exec "$root/scripts/with-x-server.sh" "$0" "$build"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
cat >第1章.txt <<'TEXT'
第一章 渡口

　　天还没亮，渡口上已经有人了。老周把船缆解开，抬头看了一眼对岸的灯火，那边的集市要到辰时才开。
　　他听见身后有脚步声，回头一看，是个背着书箱的年轻人，衣襟上还沾着露水。
　　“过河吗？”老周问。
　　年轻人点点头，从袖子里摸出几枚铜钱，放在船头的木板上。
第二节 雾

　　船到河心，雾忽然浓了起来，四面白茫茫一片，连船头的竹篙都看不清了。
　　老周不慌不忙，只顺着水声撑篙。他在这条河上撑了三十年，闭着眼睛也认得路。
TEXT
cat >第2章.txt <<'TEXT'
第二章 集市

　　对岸的集市比往常热闹。卖菜的、卖布的、耍把式的，一条街从头挤到尾。
　　年轻人在一家书铺前停下脚步，掌柜的正把新到的书一本本码上架子。
TEXT
cat >尾声.txt <<'TEXT'
尾声

　　多年以后，渡口修了石桥，老周的船也不知去了哪里。
TEXT
"$build/bin/txtmerge-cli" -e UTF-8 --author 佚名 -o 渡口.epub 第1章.txt 第2章.txt 尾声.txt

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
# Fresh settings and library, so that Foliate opens at the book's start with its own defaults.
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
    LANG=zh_CN.UTF-8 foliate "$work/渡口.epub" >"$work/foliate.log" 2>&1 &
pids+=($!)
# Foliate's windows come and go while it starts: the search is tried again until one stays.
window=
for _ in $(seq 100); do
    for candidate in $(xdotool search --name . 2>/dev/null); do
        [ "$(xdotool getwindowname "$candidate" 2>/dev/null)" = 渡口 ] && window=$candidate
    done
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "Foliate showed no window" >&2; exit 1; }
sleep 8  # the book is laid out by WebKit after the window shows
/usr/bin/import -window "$window" "$root/docs/book-chapter.png"
xdotool windowactivate --sync "$window" key F9
sleep 2
/usr/bin/import -window "$window" "$root/docs/book-contents.png"
echo "wrote docs/book-chapter.png and docs/book-contents.png"
