#!/usr/bin/env bash
# Takes the screenshots of books made by the command line, each open in Foliate (Debian's e-book
# reader, package foliate) on a private X server:
#   docs/book-chapter.png, docs/book-next-chapter.png, docs/book-contents.png  three chapter
#       files: a chapter, the page after it (the next chapter, from a new page), the contents
#   docs/book-cover-image.png   the cover taken from a cover.jpg beside the first chapter file
#   docs/book-cover-made.png    the cover made from the title and author in the output's name
#   docs/book-shelf.png         Foliate's library with that book: the made cover on the shelf
#   docs/book-front.png         the front page: the blurb before the first chapter, under its heading
#   docs/book-font.png          a chapter set in an embedded font (--font, WenQuanYi Micro Hei)
#   docs/book-vertical.png      Traditional text with --vertical and the layout options (line
#       height, indent, justified lines, a scene break): a page of the first chapter
#   docs/book-long-line.png     a chapter that is one line of 300 KB, then the next chapter
#   docs/book-large.png         about 100 MB of text (bench/gen_novel.py): its last chapter
# Before each book is opened, its size, epubcheck's summary and pandoc's reading of it are
# printed, when those programs are installed, unless TXTMERGE_BOOK_CHECKS=no (pandoc is given
# $TXTMERGE_PANDOC_SECONDS, default 1800: the 100 MB book takes it about 19 minutes and 2.6 GB).
# Builds nothing; give it a build folder that holds bin/txtmerge-cli. The 100 MB collection is
# kept in $TMPDIR (else /tmp)/novel100.
#   docs/make-book-screenshots.sh [build-folder [BOOK...]]   BOOK: chapters cover_image
#       cover_made front font vertical long_line large (all when none is given; cover_made
#       needs chapters' files, and takes the shelf too)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$build/bin/txtmerge-cli
[ -x "$cli" ] || { echo "missing $cli; build first" >&2; exit 1; }
for tool in foliate convert xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

if [ -z "${TXTMERGE_SCREENSHOT_INNER:-}" ]; then
    TXTMERGE_SCREENSHOT_INNER=1 exec "$root/scripts/with-x-server.sh" "$0" "$build" "${@:2}"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")

# Prints the book's size, the last line of epubcheck's report and whether pandoc reads it back.
check_book() {
    local book=$1
    echo "== $(basename "$book"): $(stat -c %s "$book") bytes"
    [ "${TXTMERGE_BOOK_CHECKS:-}" != no ] || return 0
    if [ -f /usr/share/java/epubcheck.jar ]; then
        # epubcheck 4 walks the reading order recursively: with thousands of chapter files it
        # overflows Java's default stack, prints the exception and still reports no error.
        java -Xss256m -jar /usr/share/java/epubcheck.jar "$book" >"$work/epubcheck.log" 2>&1 || true
        grep -E '^(ERROR|WARNING|FATAL)|^java\.|Exception' "$work/epubcheck.log" | head -n 5 || true
        grep -E 'No errors or warnings detected|Check finished|Messages:' "$work/epubcheck.log" || true
    fi
    if command -v pandoc >/dev/null; then
        if timeout "${TXTMERGE_PANDOC_SECONDS:-1800}" pandoc "$book" -t plain -o "$work/pandoc.txt" 2>/dev/null &&
            [ -s "$work/pandoc.txt" ]; then
            echo "pandoc read it back: $(grep -v '^\[' "$work/pandoc.txt" | grep -m2 . | paste -sd ' ')"
        else
            echo "pandoc did not read it back (in ${TXTMERGE_PANDOC_SECONDS:-1800} s)"
        fi
    fi
}

# Opens the book in a Foliate of its own, with fresh settings and library so that it starts at
# the book's beginning with Foliate's defaults, and sets $window to its window, titled TITLE.
# With HOME_FOLDER, Foliate keeps its settings and library there (an empty BOOK opens the
# library). With PUBLISHER_FONT=yes, Foliate takes the book's fonts and layout, as a reader
# sets it to (its "use publisher font", off by default, sets the book in its own font).
open_book() {
    local book=$1 title=$2 wait=${3:-8}
    local home=${4:-$work/foliate-$RANDOM}
    if [ "${PUBLISHER_FONT:-}" = yes ]; then
        XDG_CONFIG_HOME=$home/config GSETTINGS_BACKEND=keyfile \
            gsettings set com.github.johnfactotum.Foliate.view use-publisher-font true
    fi
    XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        GSETTINGS_BACKEND=keyfile LANG=zh_CN.UTF-8 foliate ${book:+"$book"} >"$home.log" 2>&1 &
    foliate_pid=$!
    pids+=("$foliate_pid")
    # Foliate's windows come and go while it starts, and the title is the book's once it is
    # read: the search is tried again until one stays.
    window=
    for _ in $(seq 600); do
        for candidate in $(xdotool search --name . 2>/dev/null); do
            [ "$(xdotool getwindowname "$candidate" 2>/dev/null)" = "$title" ] && window=$candidate
        done
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || { echo "Foliate showed no window for $book" >&2; exit 1; }
    sleep "$wait"  # the book is laid out by WebKit after the window shows
}

close_book() {
    kill "$foliate_pid" 2>/dev/null || true
    wait "$foliate_pid" 2>/dev/null || true
}

# Presses KEYs in the book's window, one after another.
keys() {
    local key
    for key in "$@"; do
        xdotool windowactivate --sync "$window" key "$key"
        sleep 1
    done
}

shoot() {
    /usr/bin/import -window "$window" "$work/shot.png"
    if command -v pngquant >/dev/null; then
        pngquant --force --strip --output "$root/docs/$1" 64 "$work/shot.png"
    else
        convert "$work/shot.png" -strip "$root/docs/$1"
    fi
    echo "wrote docs/$1"
}

write_chapters() {
    cat >"$1/第1章.txt" <<'TEXT'
第一章 渡口

　　天还没亮，渡口上已经有人了。老周把船缆解开，抬头看了一眼对岸的灯火，那边的集市要到辰时才开。
　　他听见身后有脚步声，回头一看，是个背着书箱的年轻人，衣襟上还沾着露水。
　　“过河吗？”老周问。
　　年轻人点点头，从袖子里摸出几枚铜钱，放在船头的木板上。
第二节 雾

　　船到河心，雾忽然浓了起来，四面白茫茫一片，连船头的竹篙都看不清了。
　　老周不慌不忙，只顺着水声撑篙。他在这条河上撑了三十年，闭着眼睛也认得路。
TEXT
    cat >"$1/第2章.txt" <<'TEXT'
第二章 集市

　　对岸的集市比往常热闹。卖菜的、卖布的、耍把式的，一条街从头挤到尾。
　　年轻人在一家书铺前停下脚步，掌柜的正把新到的书一本本码上架子。
TEXT
    cat >"$1/尾声.txt" <<'TEXT'
尾声

　　多年以后，渡口修了石桥，老周的船也不知去了哪里。
TEXT
}

# Three chapter files: a page of the first chapter (the cover is the page before), then the
# contents (F9).
book_chapters() {
    mkdir plain
    write_chapters plain
    "$cli" -e UTF-8 --author 佚名 -o 渡口.epub plain/第1章.txt plain/第2章.txt plain/尾声.txt
    check_book 渡口.epub
    open_book "$work/渡口.epub" 渡口
    keys Right
    shoot book-chapter.png
    # The short chapters share a file; the next one still begins a page.
    keys Right
    shoot book-next-chapter.png
    keys F9
    shoot book-contents.png
    close_book
}

# A cover.jpg beside the first chapter file is the cover: the book opens on it.
book_cover_image() {
    mkdir illustrated
    write_chapters illustrated
    local font
    font=$(fc-match -f '%{file}' ':lang=zh-cn')
    convert -size 600x800 gradient:'#f3e7c9-#5b7f95' \
        -fill '#5b3a1e' -draw 'rectangle 60,80 540,88' -draw 'rectangle 60,712 540,720' \
        -font "$font" -fill '#2b2b2b' -gravity north -pointsize 120 -annotate +0+170 '渡口' \
        -pointsize 44 -annotate +0+340 '插图本' \
        -fill white -gravity south -pointsize 40 -annotate +0+120 '佚名 著' \
        -quality 85 illustrated/cover.jpg
    "$cli" -e UTF-8 --author 佚名 -o 渡口·插图本.epub \
        illustrated/第1章.txt illustrated/第2章.txt illustrated/尾声.txt
    check_book 渡口·插图本.epub
    open_book "$work/渡口·插图本.epub" 渡口·插图本
    shoot book-cover-image.png
    close_book
}

# No image: the cover is made from the title and the author, both taken from the output's name:
# the book opens on it, and Foliate's library shows it on the shelf.
book_cover_made() {
    "$cli" -e UTF-8 -o 《渡口》作者：佚名.epub plain/第1章.txt plain/第2章.txt plain/尾声.txt
    check_book 《渡口》作者：佚名.epub
    local home=$work/foliate-shelf
    open_book "$work/《渡口》作者：佚名.epub" 渡口 8 "$home"
    shoot book-cover-made.png
    close_book
    open_book "" Foliate 8 "$home"
    shoot book-shelf.png
    close_book
}

# A novel as it is downloaded: its title, author and blurb before the first chapter. The page
# after the cover is the front page.
book_front() {
    mkdir -p front
    {
        printf '渡口\n作者：佚名\n\n【内容简介】\n'
        printf '　　一条河，一个渡口，一个撑了三十年船的老人。\n'
        printf '　　一个背着书箱的年轻人在天亮前上了他的船，从此两个人的命运连在了一起。\n\n'
        sed -n '1,20p' plain/第1章.txt
    } >front/渡口.txt
    "$cli" -e UTF-8 -o 《渡口》作者：佚名.epub front/渡口.txt
    check_book 《渡口》作者：佚名.epub
    open_book "$work/《渡口》作者：佚名.epub" 渡口
    keys Right
    shoot book-front.png
    close_book
}

# The text set in a font embedded in the book, cut to its characters: a sans-serif face, where
# Foliate's own is a serif one.
book_font() {
    local font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
    [ -f "$font" ] || { echo "missing $font (fonts-wqy-microhei)" >&2; exit 1; }
    "$cli" -e UTF-8 --author 佚名 --font "$font" -o 渡口·黑体.epub plain/第1章.txt plain/第2章.txt
    check_book 渡口·黑体.epub
    PUBLISHER_FONT=yes open_book "$work/渡口·黑体.epub" 渡口·黑体
    keys Right
    shoot book-font.png
    close_book
}

# Traditional text laid out vertically: lines top to bottom, right to left; a page of the first
# chapter, past the cover.
book_vertical() {
    mkdir vertical
    cat >vertical/第一章.txt <<'TEXT'
第一章 山居

　　入山第三日，雨總算停了。簷下的水一滴一滴落在石階上，聲音比寺裡的鐘還準。
　　我推開木窗，對面的山頭還纏著雲，松樹只露出半截，像是誰在紙上畫了一半，便擱下了筆。
　　鄰家的老婦人提著竹籃從門前走過，籃裡是剛採的筍。她說，雨後的筍最嫩，晚一天就老了。
　　「先生要不要幾枝？」她問。
　　我說好，便把錢放在她的籃邊。她卻擺擺手，只說明天請我替她寫一封信，寄給山下的兒子。

　　那天夜裡，我把硯台洗淨，又點了一盞燈。
第二節 寫信

　　信不長。她一句一句地說，我一句一句地寫。說到家裡那頭黃牛生了小牛，她笑了；說到去年冬天屋頂漏雨，她又不說話了。
　　寫完了，我念給她聽。她聽了兩遍，點點頭，把信摺好，揣進懷裡，說過幾天趕集的時候託人帶下山去。
TEXT
    cat >vertical/第二章.txt <<'TEXT'
第二章 下山

　　秋天的時候，我要下山了。老婦人送我到村口，手裡又是一籃筍乾。
　　「到了城裡，別忘了山上的日子。」她說。
　　我答應著，走了很遠，回頭還看見她站在那棵老槐樹下，像山上的一塊石頭。
TEXT
    "$cli" -e UTF-8 --author 佚名 --vertical --line-height 2 --indent 2 --text-align justify \
        --scene-breaks -o 山居.epub vertical/第一章.txt vertical/第二章.txt
    check_book 山居.epub
    PUBLISHER_FONT=yes open_book "$work/山居.epub" 山居
    keys Left
    shoot book-vertical.png
    close_book
}

# A novel saved without line breaks: its first chapter is one line of about 300 KB. The second
# chapter, reached from the contents, shows in its place.
book_long_line() {
    mkdir long
    local sentences=(
        "夜里起了风，河面上的船一只挨着一只，灯火随着浪头一明一暗。"
        "老周坐在船尾，把烟袋锅在船帮上磕了磕，说明天怕是要下雨。"
        "年轻人没有答话，只把书箱抱得更紧了些，望着对岸出神。"
        "远处传来几声狗叫，又很快被风声盖住了，像是从来没有响过。"
        "他想起临走时母亲说的话：路上不要和生人多说，见了官要让道。"
    )
    local round bytes i
    round=$(printf '%s' "${sentences[@]}")
    bytes=$(printf '%s' "$round" | wc -c)
    {
        printf '第一章 长夜　　'
        for ((i = 0; i < 300000 / bytes; i++)); do printf '%s' "$round"; done
    } >"long/第1章 长夜.txt"
    cat >"long/第2章 天明.txt" <<'TEXT'
第二章 天明

　　天亮的时候，风停了，雨也没有下。河面上浮着一层薄雾，船家们陆续起身，生火做饭。
　　老周把船撑到渡口，年轻人背起书箱上了岸，回身朝他拱了拱手，便顺着石阶走进了镇子。
TEXT
    "$cli" -e UTF-8 --author 佚名 -o 长夜.epub "long/第1章 长夜.txt" "long/第2章 天明.txt"
    echo "long line: $(stat -c %s "long/第1章 长夜.txt") bytes, $(wc -l <"long/第1章 长夜.txt") line breaks"
    check_book 长夜.epub
    open_book "$work/长夜.epub" 长夜
    # The second chapter is opened from the contents (F9), where it is the second and last entry:
    # the first Down may only put the cursor on the list, a Down more stays on the last entry.
    keys F9 Home Down Down Return
    sleep 3
    shoot book-long-line.png
    close_book
}

# About 100 MB of Chinese chapter files, about 8,500 of them, made by bench/gen_novel.py.
book_large() {
    local novel=${TMPDIR:-/tmp}/novel100
    python3 "$root/bench/gen_novel.py" "$novel" hans 100 >/dev/null
    echo "text: $(du -s --apparent-size --block-size=1 "$novel" | cut -f1) bytes in $(find "$novel" -name '*.txt' | wc -l) files"
    "$cli" -e UTF-8 -q --author 佚名 -r -o 长篇.epub "$novel"
    check_book 长篇.epub
    open_book "$work/长篇.epub" 长篇 30
    # The last chapter, opened from the contents (F9) once the cursor is on the list.
    keys F9 Home Down End Return
    sleep 10
    shoot book-large.png
    close_book
}

if [ $# -gt 1 ]; then
    books=("${@:2}")
else
    books=(chapters cover_image cover_made front font vertical long_line large)
fi
for name in "${books[@]}"; do
    "book_$name"
done
