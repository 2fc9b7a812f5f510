#!/bin/sh
# The installed tree: installs the build into a temporary prefix whose path
# holds a blank and a quote, validates the desktop entry and the AppStream
# metainfo, checks icons and manual pages, then starts the installed program
# the way the menu does (the desktop entry's Exec) under a private Xvfb and
# checks, for each place of the data folder, that the window "ペルバリン"
# comes up without any failure report, run by the installed program in the
# expected folder.
#
#   install-tree.sh <build folder> <application id> <cmake>
#
# Exits 77 (skipped) when a tool it needs is missing.
set -u

build=$1
id=$2
cmake=$3

for tool in desktop-file-validate appstreamcli Xvfb xdotool xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "install-tree: $tool is missing; skipped"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
    echo "install-tree: FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "install-tree: ok: $*"; }

prefix="$work/prefix with 'quote"
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install"
    exit 1
fi

launcher=$prefix/bin/pelvarin05
program=$prefix/libexec/pelvarin05/Pelvarin05
sample=$prefix/share/pelvarin05
entry=$prefix/share/applications/$id.desktop
prep_entry=$prefix/share/applications/$id-prep.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml

# --- files -------------------------------------------------------------------
for f in "$launcher" "$program"; do
    [ -x "$f" ] || fail "not an installed program: $f"
done
for f in "$prefix/bin/pelvarin05-prep" "$prefix/libexec/pelvarin05/pelvarin05-prep"; do
    [ -x "$f" ] || fail "not an installed program: $f"
done
for f in "$entry" "$prep_entry" "$metainfo" "$sample/買う物/買う物の種類.txt" "$sample/買う物/いろいろ.csv" \
         "$prefix/share/man/man1/pelvarin05.1" "$prefix/share/man/ja/man1/pelvarin05.1" \
         "$prefix/share/man/man1/pelvarin05-prep.1" "$prefix/share/man/ja/man1/pelvarin05-prep.1" \
         "$prefix/share/icons/hicolor/scalable/apps/$id.svg"; do
    [ -f "$f" ] || fail "missing: $f"
done
# png_header <file>: "<width> <height> <colour type>" from the PNG's IHDR.
png_header() {
    set -- $(od -An -tu1 -j16 -N10 "$1" 2>/dev/null)
    [ $# -eq 10 ] && echo "$(($1 * 16777216 + $2 * 65536 + $3 * 256 + $4)) $(($5 * 16777216 + $6 * 65536 + $7 * 256 + $8)) ${10}"
}
for side in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${side}x$side/apps/$id.png
    header=$(png_header "$icon")
    [ "${header% *}" = "$side $side" ] || fail "icon $icon is not $side x $side: $header"
done
# Colour type 3: a picture indexed in a palette.
[ "$(png_header "$prefix/share/icons/hicolor/32x32/apps/$id.png")" = "32 32 3" ] &&
    pass "32 x 32 icon is an indexed picture" || fail "32 x 32 icon is not an indexed picture"

# --- desktop entry and metainfo ---------------------------------------------
if desktop-file-validate "$entry"; then pass "desktop-file-validate"; else fail "desktop-file-validate"; fi
if appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1; then
    pass "appstreamcli validate"
else
    cat "$work/appstream.log" >&2
    fail "appstreamcli validate"
fi
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Icon)" = "$id" ] || fail "Icon= is not $id"
[ "$(value 'Name\[ja\]')" = "ペルバリン" ] || fail "Name[ja] is not ペルバリン"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
grep -q "^Categories=Education;" "$entry" || fail "Categories do not start with Education"
# Exec holds the launcher's path in double quotes; this path needs no escapes.
exec_line=$(value Exec)
exec_path=${exec_line#\"}
exec_path=${exec_path%\"}
[ "\"$exec_path\"" = "$exec_line" ] && [ "$exec_path" = "$launcher" ] ||
    fail "Exec=$exec_line does not name the installed launcher"

# The preparation window's own entry starts its launcher.
if desktop-file-validate "$prep_entry"; then pass "desktop-file-validate (prep)"; else fail "desktop-file-validate (prep)"; fi
[ "$(sed -n 's/^Name\[ja\]=//p' "$prep_entry")" = "ペルバリン 準備" ] || fail "the preparation entry's Name[ja] is not ペルバリン 準備"
[ "$(sed -n 's/^Exec=//p' "$prep_entry")" = "\"$prefix/bin/pelvarin05-prep\"" ] ||
    fail "the preparation entry's Exec does not name its launcher"

if command -v man >/dev/null 2>&1; then
    for page in pelvarin05 pelvarin05-prep; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man page warnings: $warnings"
    done
fi

# --- the data folder check --------------------------------------------------
# Without a folder of one's own it checks the installed sample data; a folder
# given by a relative path is the caller's.
check_home="$work/check home"
mkdir -p "$check_home" "$work/caller/copy"
cp -R "$sample/買う物" "$work/caller/copy/"
out=$(cd "$work/caller" && env -i PATH="$PATH" LANG=C.UTF-8 HOME="$check_home" "$prefix/bin/pelvarin05-prep" --check 2>&1)
[ $? -eq 0 ] && [ "$out" = "Checking $sample
No problems found." ] && pass "pelvarin05-prep checks the sample data" ||
    fail "pelvarin05-prep --check on the sample data: $out"
out=$(cd "$work/caller" && env -i PATH="$PATH" LANG=C.UTF-8 HOME="$check_home" "$prefix/bin/pelvarin05-prep" --check copy 2>&1)
[ $? -eq 0 ] && [ "$out" = "Checking $work/caller/copy
No problems found." ] && pass "pelvarin05-prep takes a relative folder" ||
    fail "pelvarin05-prep --check copy: $out"

# A folder chosen for the menu (the choice file) comes first; a chosen folder
# without 買う物 falls back as if there were no choice.
mkdir -p "$check_home/.config/pelvarin05"
printf '%s\n' "$work/caller/copy" >"$check_home/.config/pelvarin05/data-folder"
out=$(cd "$work/caller" && env -i PATH="$PATH" LANG=C.UTF-8 HOME="$check_home" "$prefix/bin/pelvarin05-prep" --check 2>&1)
[ "$(echo "$out" | head -n 1)" = "Checking $work/caller/copy" ] && pass "the launcher takes the chosen folder" ||
    fail "the launcher does not take the chosen folder: $out"
printf '%s\n' "$work/caller" >"$check_home/.config/pelvarin05/data-folder"
out=$(cd "$work/caller" && env -i PATH="$PATH" LANG=C.UTF-8 HOME="$check_home" "$prefix/bin/pelvarin05-prep" --check 2>&1)
[ "$(echo "$out" | head -n 1)" = "Checking $sample" ] && pass "a chosen folder without 買う物 falls back" ||
    fail "a chosen folder without 買う物 does not fall back: $out"
rm -r "$check_home/.config"

# --- starting the installed program -----------------------------------------
mkdir -m 700 "$work/runtime"
# -noreset: the server would otherwise reset whenever its last client leaves,
# and refuse the next program while it does.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
xvfb_failed() {
    echo "--- Xvfb ---" >&2
    cat "$work/xvfb.log" >&2
    fail "$1"
    exit 1
}
tries=0
while [ ! -s "$work/display" ] && [ $tries -lt 200 ] && kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
done
[ -s "$work/display" ] || xvfb_failed "Xvfb gave no display"
display=:$(cat "$work/display")
# Until a client has connected the display may not take programs yet.
tries=0
until DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] && kill -0 "$xvfb_pid" 2>/dev/null || xvfb_failed "no client could connect to $display"
    sleep 0.1
done

# idle <pid>: waits, within 20 s, until the process has used no processor time
# for half a second, sleeping: it has shown what its start brings up.
idle() {
    last=
    still=0
    tries=0
    while [ $still -lt 5 ] && [ $tries -lt 200 ] && [ -r "/proc/$1/stat" ]; do
        sleep 0.1
        tries=$((tries + 1))
        # State, user and system time: fields 3, 14 and 15, after the name.
        now=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1,12,13)
        case $now in
        S*) [ "$now" = "$last" ] && still=$((still + 1)) || still=0 ;;
        *) still=0 ;;
        esac
        last=$now
    done
}

# visible_windows <name pattern>: ids of the shown windows whose name matches.
visible_windows() { DISPLAY=$display xdotool search --onlyvisible --name "$1" 2>/dev/null; }

# first_window <pid> <title pattern>: the first visible window of the title,
# waited for up to 30 s while the process lives; nothing when none came.
first_window() {
    waited=0
    found=
    while [ -z "$found" ] && [ $waited -lt 300 ] && kill -0 "$1" 2>/dev/null; do
        sleep 0.1
        waited=$((waited + 1))
        found=$(visible_windows "$2" | head -n 1)
    done
    echo "$found"
}

# start <case> <expected folder> <home> [XDG_DATA_HOME]
start() {
    name=$1
    expected=$2
    home=$3
    if [ $# -ge 4 ]; then
        set -- "XDG_DATA_HOME=$4"
    else
        set --
    fi
    env -i PATH="$PATH" LANG=C.UTF-8 HOME="$home" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        XDG_RUNTIME_DIR="$work/runtime" "$@" "$exec_path" >"$work/program.log" 2>&1 &
    pid=$!
    window=$(first_window "$pid" '^ペルバリン$')
    if [ -z "$window" ]; then
        cat "$work/program.log" >&2
        echo "--- Xvfb ---" >&2
        cat "$work/xvfb.log" >&2
        fail "$name: no window ペルバリン"
    else
        # The launcher hands its process over to the program.
        [ "$(DISPLAY=$display xdotool getwindowpid "$window")" = "$pid" ] ||
            fail "$name: the window is not the launched process's"
        [ "$(readlink "/proc/$pid/exe")" = "$program" ] ||
            fail "$name: the process runs $(readlink "/proc/$pid/exe")"
        [ "$(readlink "/proc/$pid/cwd")" = "$expected" ] ||
            fail "$name: the program runs in $(readlink "/proc/$pid/cwd"), not $expected"
        # The failure report and the message dialog bear the application title.
        idle "$pid"
        [ -z "$(visible_windows '^Pelvarin05$')" ] || fail "$name: a failure report or message came up"
        DISPLAY=$display xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' ||
            fail "$name: the window has no 32 x 32 icon"
        [ $failures -eq 0 ] && pass "$name: runs in $expected"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

copy_data() { mkdir -p "$1" && cp -R "$sample/買う物" "$1/"; }

home="$work/home 'one'"
mkdir -p "$home/.local/share/pelvarin05"   # a folder of its own, but without 買う物
start "sample data" "$sample" "$home"

data_home="$work/data home"
copy_data "$data_home/pelvarin05"
start "own copy in XDG_DATA_HOME" "$data_home/pelvarin05" "$home" "$data_home"

home="$work/home 'two'"
copy_data "$home/.local/share/pelvarin05"
start "own copy in ~/.local/share" "$home/.local/share/pelvarin05" "$home"
start "relative XDG_DATA_HOME ignored" "$home/.local/share/pelvarin05" "$home" "relative/data"
start "empty XDG_DATA_HOME ignored" "$home/.local/share/pelvarin05" "$home" ""

# The preparation window from its own entry: with no folder of one's own it
# comes up as "ペルバリン 準備", run by the installed program in the sample
# data, and offers a copy (no box: the offer is in the window).
prep_exec=$(sed -n 's/^Exec=//p' "$prep_entry")
prep_exec=${prep_exec#\"}
prep_exec=${prep_exec%\"}
home="$work/home 'three'"
mkdir -p "$home"
env -i PATH="$PATH" LANG=C.UTF-8 HOME="$home" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    XDG_RUNTIME_DIR="$work/runtime" "$prep_exec" >"$work/prep.log" 2>&1 &
pid=$!
window=$(first_window "$pid" '^ペルバリン 準備$')
if [ -z "$window" ]; then
    cat "$work/prep.log" >&2
    fail "preparation window: no window ペルバリン 準備"
else
    before=$failures
    [ "$(DISPLAY=$display xdotool getwindowpid "$window")" = "$pid" ] ||
        fail "preparation window: the window is not the launched process's"
    [ "$(readlink "/proc/$pid/exe")" = "$prefix/libexec/pelvarin05/pelvarin05-prep" ] ||
        fail "preparation window: the process runs $(readlink "/proc/$pid/exe")"
    [ "$(readlink "/proc/$pid/cwd")" = "$sample" ] ||
        fail "preparation window: runs in $(readlink "/proc/$pid/cwd"), not $sample"
    idle "$pid"
    [ "$(visible_windows '^ペルバリン 準備$' | wc -l)" -eq 1 ] || fail "preparation window: a box came up at the start"
    [ ! -e "$home/.local/share/pelvarin05" ] || fail "preparation window: made the own folder unasked"
    [ $failures -eq "$before" ] && pass "preparation window: runs in $sample"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

if [ $failures -ne 0 ]; then
    echo "install-tree: $failures failed" >&2
    exit 1
fi
echo "install-tree: all checks passed"
