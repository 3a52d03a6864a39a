#!/usr/bin/env bash
# The real binary's command line: what --help, --version and every mistake print and how the
# program exits, with no display at all; then, on an Xvfb display of its own, that the window
# starts in the directory given (absolute, relative to the caller, and a name that is no
# UTF-8), seen through a rename done in the window.
# usage: command_line_test.sh <quillet binary> <version>
set -euo pipefail
binary=$(realpath "$1")
version=$2

xvfb_pid=""
app_pid=""
work=$(mktemp -d)
# The program reads its run journals at start-up; the user's own are not the test's.
export XDG_STATE_HOME="$work/state"
# Made here, before any failure can happen, so that the exit trap always finds them.
end_test() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work"
    return 0
}
trap end_test EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# ---- Without a display ----------------------------------------------------------------
# With no display and the xcb platform forced, a program that starts Qt aborts: a clean exit
# here shows the command line was handled before any window system was needed.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$@"; }

# expect <status> <stdout> <stderr> [args...]: runs the program in $work/caller; the outputs
# must be exactly these (a trailing newline is added to each non-empty one). A stdout of
# "HELP" stands for the help text, of which the first line is checked and the rest must end
# in a newline.
expect() {
    local want_status=$1 want_out=$2 want_err=$3 status=0
    shift 3
    (cd "$work/caller" && headless "$binary" "$@") >"$work/out" 2>"$work/err" </dev/null ||
        status=$?
    local shown
    shown=$(printf '%q ' "$@")
    [ "$status" -eq "$want_status" ] || fail "quillet $shown: exit status $status"
    if [ "$want_out" = HELP ]; then
        [ "$(head -n 1 "$work/out")" = "Usage: quillet [OPTION]... [DIRECTORY]" ] &&
            [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] ||
            fail "quillet $shown: stdout is not the help: $(head -c 200 "$work/out")"
    else
        [ -z "$want_out" ] || want_out+=$'\n'
        printf '%s' "$want_out" | cmp -s - "$work/out" ||
            fail "quillet $shown: stdout $(od -An -c "$work/out" | head -n 3)"
    fi
    [ -z "$want_err" ] || want_err+=$'\n'
    printf '%s' "$want_err" | cmp -s - "$work/err" ||
        fail "quillet $shown: stderr $(od -An -c "$work/err" | head -n 4)"
}

mkdir -p "$work/caller"
touch "$work/caller/plain"
see='(see '\''quillet --help'\'')'
nowhere=$work/nowhere
bytes=$'caf\xe9\xff'

expect 0 HELP "" --help
expect 0 HELP "" -h
expect 0 HELP "" --help --bogus
expect 0 HELP "" . --help
expect 0 "quillet $version" "" --version
expect 0 "quillet $version" "" "$nowhere" --version
expect 2 "" "quillet: unknown option '--bogus' $see" --bogus
expect 2 "" "quillet: unknown option '--bogus' $see" --bogus --help
expect 2 "" "quillet: unknown option '-x' $see" -x .
expect 2 "" "quillet: unknown option '-platform' $see" -platform offscreen
expect 2 "" "quillet: more than one directory: '.' and '..' $see" . ..
expect 2 "" "quillet: the directory name is empty $see" ""
expect 2 "" "quillet: cannot read directory '$nowhere': No such file or directory" "$nowhere"
expect 2 "" "quillet: cannot read directory 'plain': Not a directory" plain
# After "--" a name that looks like an option is a directory; the bytes come back unchanged.
expect 2 "" "quillet: cannot read directory '--help': No such file or directory" -- --help
expect 2 "" "quillet: cannot read directory '$bytes': No such file or directory" "$bytes"
# A name holding a newline or an escape sequence stays on one line and never reaches the
# terminal as a control byte.
expect 2 "" "quillet: cannot read directory '$nowhere/a\\nb': No such file or directory" \
    "$(printf '%s/a\nb' "$nowhere")"
expect 2 "" "quillet: unknown option '--\\033[2J' $see" "$(printf -- '--\033[2J')"

# A directory that may not be listed, and one that may not be entered. Root may do both, so
# as root the program runs as nobody.
as_user=()
mode_no_read=0300
mode_no_search=0600
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    mode_no_read=0711
    mode_no_search=0744
    chmod 0755 "$work" "$work/caller"
fi
mkdir -m "$mode_no_read" "$work/caller/no-read"
mkdir -m "$mode_no_search" "$work/caller/no-search"
for dir in no-read no-search; do
    status=0
    (cd "$work/caller" && headless "${as_user[@]}" "$binary" "$dir") >"$work/out" 2>"$work/err" ||
        status=$?
    [ "$status" -eq 2 ] || fail "quillet $dir: exit status $status"
    [ "$(cat "$work/err")" = "quillet: cannot read directory '$dir': Permission denied" ] ||
        fail "quillet $dir: stderr $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "quillet $dir: stdout $(cat "$work/out")"
done

# ---- In the window -------------------------------------------------------------------
# Xvfb picks a free display itself and writes its number to fd 3 once it accepts clients.
# No key repeat: a loaded server must not turn the one Esc into several.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 60000 -arinterval 60000 \
    3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$work/display" || {
    fail "Xvfb did not start"
    exit 1
}
export DISPLAY=":$(cat "$work/display")"

wait_window() { # wait_window <seconds> <xdotool search args...>: prints the first match
    local seconds=$1 id
    shift
    for _ in $(seq 1 $((seconds * 10))); do
        id=$(xdotool search "$@" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && echo "$id" && return 0
        sleep 0.1
    done
    return 1
}

click_at() { # click_at <window> <x> <y> [modifier]: client coordinates, no window manager
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + $2)) $((Y + $3))
    if [ -n "${4:-}" ]; then
        xdotool keydown "$4" click 1 keyup "$4"
    else
        xdotool click 1
    fi
}

listing() { (cd "$1" && ls -1 | LC_ALL=C sort | tr '\n' ' '); }

# rename_in_window <caller's directory> <argument> <where the files must be renamed>:
# starts the program there with that argument, types the prefix CLI, adds every file with
# Shift on SELECT and renames them; the program must then quit on Esc with status 0.
rename_in_window() {
    local caller=$1 arg=$2 target=$3 main dialog status=0
    (cd "$caller" && exec "$binary" "$arg") &
    app_pid=$!
    if ! main=$(wait_window 15 --onlyvisible --name '^Quillet 1\.32$'); then
        fail "quillet [$arg]: no main window"
        return
    fi
    sleep 0.5
    xdotool windowfocus --sync "$main"
    # The prefix box is at 248,136 (121 x 19), SELECT at 224,248 (161 x 25); Enter in the
    # prefix box presses RENAME, and Enter in the dialog starts the run.
    click_at "$main" 300 145
    xdotool key ctrl+a
    xdotool type --delay 20 CLI
    click_at "$main" 300 260 shift
    click_at "$main" 300 145
    sleep 0.2
    xdotool key Return
    if dialog=$(wait_window 10 --onlyvisible --name '^EXTENSION FILE NAME$'); then
        xdotool windowfocus --sync "$dialog"
        sleep 0.2
        xdotool key Return
        for _ in $(seq 1 50); do
            [ -e "$target/CLI0002.txt" ] && break
            sleep 0.1
        done
    else
        fail "quillet [$arg]: no extension dialog, so no file was listed"
    fi
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key Escape
    for _ in $(seq 1 50); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "quillet [$arg]: exit status $status after Esc"
}

# Each directory the window is started in holds the two files the rename must reach.
for dir in "$work/absolute" "$work/caller/sub dir/inner" "$work/$bytes"; do
    mkdir -p "$dir"
    printf a >"$dir/a.txt"
    printf b >"$dir/b.txt"
done
# The caller's own directory has a file too: had the window started there, it would be the one
# renamed.
printf c >"$work/caller/decoy.txt"
rm -rf "$work/caller/no-read" "$work/caller/no-search" "$work/caller/plain"

rename_in_window "$work/caller" "$work/absolute" "$work/absolute"
rename_in_window "$work/caller" "sub dir/inner" "$work/caller/sub dir/inner"
rename_in_window "$work/caller" "$work/$bytes" "$work/$bytes"
for dir in "$work/absolute" "$work/caller/sub dir/inner" "$work/$bytes"; do
    got=$(listing "$dir")
    [ "$got" = "CLI0001.txt CLI0002.txt " ] || fail "after the run in $dir: $got"
    [ "$(cat "$dir/CLI0001.txt" 2>/dev/null)" = a ] || fail "CLI0001.txt in $dir is not a.txt"
done
[ "$(listing "$work/caller")" = "decoy.txt sub dir " ] ||
    fail "the caller's directory changed: $(listing "$work/caller")"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "command line ok"
