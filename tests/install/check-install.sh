#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what was installed.
# Usage: check-install.sh CMAKE BUILD_DIR APP_ID BINDIR LIBDIR DATADIR MANDIR
# The directories are those of GNUInstallDirs, relative to the prefix. Needs no display: the
# program runs on the offscreen platform.
set -uo pipefail
cmake=$1 build=$2 id=$3 bindir=$4 libdir=$5 datadir=$6 mandir=$7

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen

prefix=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$prefix"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! "$cmake" --install "$build" --prefix "$prefix"; then
    echo "FAIL: cmake --install" >&2
    exit 1
fi

# The programs live in their own folder; bin holds relative links to them.
program_dir=$prefix/$libdir/txtmerge
for program in txtmerge txtmerge-cli; do
    real=$program_dir/$program
    link=$prefix/$bindir/$program
    if [ ! -f "$real" ] || [ -L "$real" ] || [ ! -x "$real" ]; then
        fail "$real is not an executable file"
    fi
    if [ ! -L "$link" ]; then
        fail "$link is not a link"
        continue
    fi
    case $(readlink "$link") in
    /*) fail "$link -> $(readlink "$link") is absolute" ;;
    esac
    if [ "$(readlink -f "$link")" != "$(readlink -f "$real")" ]; then
        fail "$link leads to $(readlink -f "$link"), not to $real"
    fi
done

# Data comes empty and writable beside the program.
if [ ! -d "$program_dir/Data" ]; then
    fail "no Data folder in $program_dir"
else
    [ -z "$(ls -A "$program_dir/Data")" ] || fail "Data is not empty after the install"
    if touch "$program_dir/Data/probe" 2>/dev/null; then
        rm -f "$program_dir/Data/probe"
    else
        fail "Data is not writable"
    fi
fi

# The program, started through its link on the search path as the launcher does, runs from the
# installed folder. Showing its window loads the settings, which writes the first start's ticked
# options into Data/Config.ini beside the program: the file shows that the window came up and that
# the program found its own folder through the link. The program must still be running then.
log=$prefix/txtmerge.log
config=$program_dir/Data/Config.ini
export XDG_RUNTIME_DIR=$prefix/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
PATH="$prefix/$bindir:$PATH" txtmerge >"$log" 2>&1 &
pid=$!
# Polls for the settings for up to 20 seconds, or until the program has ended.
for _ in $(seq 200); do
    grep -qx '\[Main\]' "$config" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    exe=$(readlink -f "/proc/$pid/exe")
    [ "$exe" = "$(readlink -f "$program_dir/txtmerge")" ] || fail "the running program is $exe"
    grep -qx '\[Main\]' "$config" 2>/dev/null ||
        fail "no settings written to $config within 20 s of the start"
    kill "$pid"
    wait "$pid" 2>/dev/null
    pid=
else
    wait "$pid"
    status=$?
    pid=
    fail "txtmerge did not keep running: it ended with status $status; its output:"
    cat "$log" >&2
fi

# The launcher.
desktop=$prefix/$datadir/applications/$id.desktop
if [ ! -f "$desktop" ]; then
    fail "no launcher $desktop"
else
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    grep -qx 'Exec=txtmerge' "$desktop" || fail "the launcher does not run txtmerge"
    grep -qx "Icon=$id" "$desktop" || fail "the launcher's icon is not $id"
fi

# The metainfo names the installed launcher.
metainfo=$prefix/$datadir/metainfo/$id.metainfo.xml
if [ ! -f "$metainfo" ]; then
    fail "no metainfo $metainfo"
else
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
    launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
    [ "$launchable" = "$id.desktop" ] || fail "launchable '$launchable' is not $id.desktop"
fi
# Across the tree, the validator also finds the launcher the metainfo names.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree $prefix"

# The icons: PNG files whose header gives their size, and the scalable drawing.
icons=$prefix/$datadir/icons/hicolor
for size in 16 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    if [ ! -f "$png" ]; then
        fail "no icon $png"
        continue
    fi
    signature=$(od -An -tx1 -N16 "$png" | tr -d ' \n')
    # Eight signature bytes, then the IHDR chunk: length 13, type, width and height.
    if [ "$signature" != 89504e470d0a1a0a0000000d49484452 ]; then
        fail "$png is not a PNG file"
        continue
    fi
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        fail "$png is $width x $height, not $size x $size"
    fi
done
svg=$icons/scalable/apps/$id.svg
grep -q '<svg' "$svg" 2>/dev/null || fail "no scalable icon $svg"

# The command line's manual page, found by man through the prefix, and its bash completion where
# bash-completion's pkg-config file says (share/bash-completion/completions without one).
page=$prefix/$mandir/man1/txtmerge-cli.1
if [ ! -f "$page" ]; then
    fail "no manual page $page"
else
    MANPATH=$prefix/$mandir man -w txtmerge-cli >/dev/null 2>&1 ||
        fail "man does not find txtmerge-cli under $prefix/$mandir"
fi
completions=$(pkg-config --variable=completionsdir --define-variable=prefix="$prefix" \
    bash-completion 2>/dev/null) || completions=
case $completions in
"$prefix"/*) ;;
*) completions=$prefix/$datadir/bash-completion/completions ;;
esac
if [ ! -f "$completions/txtmerge-cli" ]; then
    fail "no bash completion $completions/txtmerge-cli"
else
    bash -c 'source "$1" && complete -p txtmerge-cli' bash "$completions/txtmerge-cli" >/dev/null ||
        fail "$completions/txtmerge-cli does not register a completion"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree in order"
