#!/usr/bin/env bash
# A user's whole job in the real program: type a prefix, add every file with Shift on
# SELECT, RENAME, confirm the dialog with Enter, and look at the disk. Then a run bound to
# meet an existing target, told before it starts.
# usage: rename_test.sh <quillet binary> <screenshot dir> [window manager]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
begin_test "$@"

run_program() { # run_program <dir> <prefix>: starts quillet in <dir>, prefix typed, all added
    local dir=$1 prefix=$2
    (cd "$dir" && exec "$binary") &
    app_pid=$!
    main=$(wait_main_window 60) || fail "no main window"
    fill_rename_list "$main" "$prefix"
    open_extension_dialog
    xdotool key Return
}

# 1. A clean run: every file gets its sequential name, its own extension kept.
mkdir "$work/one"
printf a >"$work/one/beach.jpg"
printf b >"$work/one/IMG_2.JPG"
printf c >"$work/one/IMG_10.JPG"
printf d >"$work/one/notes"
run_program "$work/one" "PIC"
wait_until 300 listed_as "$work/one" "PIC0001.jpg PIC0002.JPG PIC0003.JPG PIC0004 " || true
got=$(listing "$work/one")
[ "$got" = "PIC0001.jpg PIC0002.JPG PIC0003.JPG PIC0004 " ] || fail "names after the run: $got"
# Natural order: beach, IMG_2, IMG_10, notes.
[ "$(cat "$work/one/PIC0002.JPG")" = b ] && [ "$(cat "$work/one/PIC0003.JPG")" = c ] ||
    fail "files renamed out of order"
import -window root "$shots/after_rename.png"
# The run unloaded the dialog: the keyboard is back in the main window.
wait_focus 10 "$main" || fail "after the run the keyboard focus is on $(xdotool getwindowfocus)"
end_program "$main"

# 2. The second row's target exists: before anything is renamed, a box names the row and
# why; Enter renames the file above it, and the run stops there without a failure.
mkdir "$work/two"
printf a >"$work/two/A.TXT"
printf b >"$work/two/B.TXT"
printf x >"$work/two/X0002.TXT"
run_program "$work/two" "X"
box=$(wait_box 60) || fail "no box about the second row"
import -window root "$shots/clash_box.png"
got=$(listing "$work/two")
[ "$got" = "A.TXT B.TXT X0002.TXT " ] || fail "renamed before the box was answered: $got"
wait_ready "$box"
xdotool key Return
wait_until 300 test -e "$work/two/X0001.TXT" || fail "Enter on the box renamed nothing"
got=$(listing "$work/two")
[ "$got" = "B.TXT X0001.TXT X0002.TXT " ] || fail "names after the stopped run: $got"
[ "$(cat "$work/two/X0002.TXT")" = x ] || fail "the existing target was replaced"
wait_focus 10 "$main" || fail "after the box the keyboard focus is on $(xdotool getwindowfocus)"
end_program "$main"
echo "rename ok${wm:+ under $wm}; screenshots in $shots"
