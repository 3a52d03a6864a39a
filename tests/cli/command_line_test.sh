#!/usr/bin/env bash
# The real binary's command line: what --help, --version and every mistake print and how the
# program exits, with no display at all; then, on an Xvfb display of its own, that the window
# starts in the directory given (absolute, relative to the caller, and a name that is no
# UTF-8), seen through a rename done in the window.
# usage: command_line_test.sh <quillet binary> <version> <screenshot dir>
# The display, the window helpers and the clean-up are the end-to-end tests' own; the display
# is started first and only the window part uses it.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xvfb_session.sh"
version=$2
begin_test "$1" "$3"
# Directories of the test that may not be read or entered go with the rest.
trap 'chmod -R u+rwx "$work" 2>/dev/null; end_session' EXIT

# Every mistake of the command line is told, not only the first: failures are counted.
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
# rename_in_window <caller's directory> <argument> <where the files must be renamed>:
# starts the program there with that argument, types the prefix CLI, adds every file with
# Shift on SELECT and renames them; the program must then quit on Esc with status 0.
rename_in_window() {
    local caller=$1 arg=$2 target=$3 main
    (cd "$caller" && exec "$binary" "$arg") &
    app_pid=$!
    if ! main=$(wait_main_window 60); then
        fail "quillet [$arg]: no main window"
        return
    fi
    fill_rename_list "$main" CLI
    open_extension_dialog
    xdotool key Return
    wait_until 300 test -e "$target/CLI0002.txt" || fail "quillet [$arg]: nothing renamed"
    end_program "$main"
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
