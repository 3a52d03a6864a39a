#!/usr/bin/env bash
# Taking a run back in the real program: a run, then Ctrl+Z and Enter on the question put the
# old names back; then a run killed with SIGKILL in the middle, and at the next start Enter
# on the question about the interrupted run puts the old names back.
# usage: undo_recovery_test.sh <quillet binary> <screenshot dir> [window manager]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
begin_test "$@"

listing() { (cd "$1" && ls -1 | LC_ALL=C sort | md5sum | cut -d' ' -f1); }

start_program() { # start_program <dir>: starts quillet in <dir> and waits for its window
    (cd "$1" && exec "$binary") &
    app_pid=$!
    main=$(wait_main_window 60) || fail "no main window"
}

start_run() { # start_run <prefix>: types the prefix, adds every file, confirms the dialog
    fill_rename_list "$main" "$1"
    open_extension_dialog
    xdotool key Return
}

enter_on() { # enter_on <window>: Enter in a window, the box's default button
    wait_ready "$1"
    xdotool key Return
}
as_before() { [ "$(listing "$1")" = "$before" ]; } # as_before <dir>: the names before the run

# 1. A run, then Ctrl+Z with the focus on a button (in a text box it would undo the typing).
mkdir "$work/one"
for name in beach.jpg IMG_2.JPG "two words.png" notes; do printf '%s' "$name" >"$work/one/$name"; done
before=$(listing "$work/one")
start_program "$work/one"
start_run "PIC"
all_renamed() { [ "$(find "$work/one" -name 'PIC000[1-4]*' | wc -l)" -eq 4 ]; }
wait_until 300 all_renamed || fail "the run did not rename: $(ls "$work/one")"
wait_focus 10 "$main" || fail "after the run the keyboard focus is on $(xdotool getwindowfocus)"
# From the prefix box, three Tabs reach SELECT.
wait_ready "$main"
click_at "$main" 300 145
xdotool key Tab Tab Tab
xdotool key ctrl+z
box=$(wait_box 60) || fail "Ctrl+Z showed no question"
import -window root "$shots/undo_question.png"
enter_on "$box"
wait_until 300 as_before "$work/one" || fail "Ctrl+Z did not put the names back: $(ls "$work/one")"
[ "$(cat "$work/one/two words.png")" = "two words.png" ] || fail "a file's content changed"
wait_focus 10 "$main" || fail "after the put back the keyboard focus is on $(xdotool getwindowfocus)"
end_program "$main"

# 2. A run over a directory large enough to be killed in the middle.
mkdir "$work/two"
(cd "$work/two" && seq -f 'IMG_%05g.JPG' 1 25000 | xargs touch)
printf x >"$work/two/IMG_00001.JPG"
before=$(listing "$work/two")
start_program "$work/two"
start_run "P"
for _ in $(seq 1 3000); do
    [ -e "$work/two/P0001.JPG" ] && break
    sleep 0.01
done
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
[ -e "$work/two/P0001.JPG" ] || fail "the run had not started"
[ -e "$work/two/IMG_25000.JPG" ] || fail "the run ended before it was killed"
[ "$(listing "$work/two")" != "$before" ] || fail "nothing was renamed"

start_program "$work/two"
box=$(wait_box 60) || fail "no question about the interrupted run"
import -window root "$shots/recovery_question.png"
enter_on "$box"
# 25000 names put back and read again: up to a minute on two loaded cores.
wait_until 600 as_before "$work/two" || fail "Enter did not put the names back"
[ "$(cat "$work/two/IMG_00001.JPG")" = x ] || fail "a file's content changed"
# The lists are read again after the put back; an Esc during that reading quits once it is
# done, so the wait allows for the reading too.
wait_idle 60 "$app_pid" || echo "the program was still busy after 60 s" >&2
end_program "$main" 60
echo "journal ok${wm:+ under $wm}; screenshots in $shots"
