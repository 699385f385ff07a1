#!/usr/bin/env bash
# Installs the build under a read-only prefix, as a system install is for an ordinary user, and
# checks where the window keeps its settings: with no Data folder beside the program, in
# Config.ini under $XDG_CONFIG_HOME (first start writes the ticked options, a change survives a
# restart); with a writable Data folder beside it, there and nowhere else.
# Usage: check-system-settings.sh CMAKE BUILD_DIR BINDIR LIBDIR
# Needs an X server with a window manager (DISPLAY), xdotool and xprop. Run as root, it starts
# the program as nobody, for whom the prefix is read-only as it is for any user.
set -uo pipefail
cmake=$1 build=$2 bindir=$3 libdir=$4

top=$(mktemp -d)
chmod 755 "$top"
prefix=$top/prefix home=$top/home config=$top/home/config runtime=$top/runtime
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    chmod -R u+w "$top" 2>/dev/null
    rm -rf "$top"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Polls a condition for up to 20 seconds.
wait_for() {
    local _
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
[ ${#as_user[@]} -eq 0 ] || chown nobody:nogroup "$home" "$runtime"

if ! "$cmake" --install "$build" --prefix "$prefix" >"$top/install.log" 2>&1; then
    cat "$top/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi
program_dir=$prefix/$libdir/txtmerge
rm -rf "$program_dir/Data"
chmod -R a-w "$prefix"

start() {
    "${as_user[@]}" env HOME="$home" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$runtime" \
        "$prefix/$bindir/txtmerge" >>"$top/txtmerge.log" 2>&1 &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
    [ -n "$window" ] || { fail "no window from txtmerge"; cat "$top/txtmerge.log" >&2; return 1; }
    wait_for managed
}
stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null
    pid=
}
managed() { xprop -id "$window" _NET_WM_DESKTOP 2>/dev/null | grep -q '='; }
above() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! above; }
has_lines() {
    local file=$1 line
    shift
    for line in "$@"; do
        grep -qx "$line" "$file" 2>/dev/null || return 1
    done
}
first_start=(KeepOnTop=1 AddFileName=1 AddBlankLine=1 DeleteRepeat=1)
user_file=$config/txtmerge/Config.ini

# A system install: the settings go to the user's configuration folder, made on first start.
if start; then
    wait_for has_lines "$user_file" '\[Main\]' "${first_start[@]}" ||
        fail "the first start did not write the four options to $user_file"
    # Keep-on-top has the focus when the window opens; space unticks it.
    xdotool windowactivate --sync "$window" key --clearmodifiers space
    wait_for has_lines "$user_file" KeepOnTop=0 || fail "unticking 前端显示 was not stored"
    wait_for not_above || fail "the window is still kept on top"
    stop
fi
[ ! -e "$program_dir/Data" ] || fail "the program made a Data folder in $program_dir"
if start; then
    wait_for not_above || fail "前端显示 was not remembered across the restart"
    has_lines "$user_file" KeepOnTop=0 AddFileName=1 || fail "the restart changed $user_file"
    stop
fi

# A writable Data folder beside the program wins over the configuration folder.
chmod u+w "$program_dir"
mkdir "$program_dir/Data"
chmod 777 "$program_dir/Data"
chmod a-w "$program_dir"
before=$(cat "$user_file")
if start; then
    wait_for has_lines "$program_dir/Data/Config.ini" '\[Main\]' "${first_start[@]}" ||
        fail "with a writable Data folder the settings did not go to $program_dir/Data/Config.ini"
    wait_for above || fail "the window is not kept on top by the Data folder's first start"
    stop
fi
[ "$(cat "$user_file")" = "$before" ] || fail "$user_file changed although Data was writable"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "settings of a system install in order"
