#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Each window appears once, at the size and place it keeps: the splash, the main window and
# the extension dialog are mapped at their outer size, centred, and neither grow, shrink nor
# move after that. map_watch writes down every change of the windows at the top of the
# screen (the frames, under a window manager) from before the program starts; a window shown
# at a size the program then corrects for the frame is a jump the user sees.
# usage: window_map_test.sh <quillet binary> <screenshot dir> [window manager]
# with QUILLET_MAP_WATCH naming the map_watch helper.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
begin_test "$@"
map_watch=${QUILLET_MAP_WATCH:?the map_watch helper (QUILLET_MAP_WATCH)}
watch_pid=""
trap 'stop_process "$watch_pid"; end_session' EXIT
for f in a.txt b.txt c.txt; do
    printf '%s' "$f" >"$work/$f"
done

"$map_watch" >"$session/changes" 2>"$session/watch.log" &
watch_pid=$!
wait_alive 100 "$watch_pid" grep -qx ready "$session/changes" ||
    { cat "$session/watch.log" >&2; fail "map_watch did not start"; }

cd "$work" || fail "cannot enter $work"
"$binary" &
app_pid=$!

# expect_mapped_once <what> <top> <x> <y> <width> <height>: the window at the top of the
# screen <top> (a frame, or a client nothing framed) was mapped once, at that outer geometry,
# and kept it.
expect_mapped_once() {
    local what=$1 top=$(($2)) report
    shift 2
    # The geometry a window had when it was mapped is the last one it was given before that.
    report=$(awk -v top="$top" '
        ($2 == "create" || $2 == "configure") && $3 == top {
            geometry = $4 " " $5 " " $6 " " $7
            if (maps > 0 && geometry != at_map)
                changes = changes sprintf("; %d ms after: %s", $1 - map_ms, geometry)
        }
        $2 == "map" && $3 == top && maps++ == 0 { at_map = geometry; map_ms = $1 }
        END { printf "%d|%s|%s\n", maps, at_map, changes }' "$session/changes")
    local maps=${report%%|*} rest=${report#*|}
    local at_map=${rest%%|*} changes=${rest#*|}
    echo "$what: mapped $maps time(s), at $at_map${changes}"
    [ "$maps" -eq 1 ] || fail "$what mapped $maps times"
    [ "$at_map" = "$*" ] || fail "$what mapped at $at_map, not at $*"
    [ -z "$changes" ] || fail "$what changed after it was mapped at $at_map$changes"
}

splash=$(wait_window 60 --onlyvisible --pid "$app_pid") || fail "no splash window"
# Its frame, if it has one, goes with it: its id is taken while it is there.
splash_top=$(frame_window "$splash")
main=$(wait_main_window 60) || fail "no main window"
# Long enough for a correction to come: the window is still the same when it has settled.
read -r x y w h < <(settled_outer_geometry "$main")
[ "$w $h $x $y" = "640 476 192 146" ] || fail "main window at rest: $w x $h at $x,$y"

# The dialog, from the keyboard: the prefix box is four Tabs on from the drive list, Alt+Shift+S
# takes every file and Alt+R opens the dialog.
wait_ready "$main"
wait_focus 30 "$main" || fail "the main window has no keyboard focus"
xdotool key --delay 50 Tab Tab Tab Tab
type_text X
xdotool key --delay 50 alt+shift+s alt+r
dialog=$(wait_window 60 --onlyvisible --name '^EXTENSION FILE NAME$') || fail "no dialog"
read -r x y w h < <(settled_outer_geometry "$dialog")
[ "$w $h $x $y" = "552 307 236 230" ] || fail "dialog at rest: $w x $h at $x,$y"

expect_mapped_once splash "$splash_top" 361 286 302 195
expect_mapped_once "main window" "$(frame_window "$main")" 192 146 640 476
expect_mapped_once "extension dialog" "$(frame_window "$dialog")" 236 230 552 307

stop_process "$watch_pid"
watch_pid=""
xdotool key Escape
wait_gone 30 --onlyvisible --name '^EXTENSION FILE NAME$' || fail "Esc left the dialog open"
end_program "$main"
echo "window map ok${wm:+ under $wm}: every window mapped once at its size and place"
