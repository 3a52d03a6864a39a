#!/usr/bin/env bash
# The real program on a fresh X display: the splash, then the main window with its background
# art, then Esc.
# usage: startup_test.sh <quillet binary> <screenshot dir> [window manager]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
begin_test "$@"
art=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../assets/background.bmp")
touch "$work/A.TXT" "$work/B.DOC" "$work/C"

cd "$work"
"$binary" &
app_pid=$!

splash=$(wait_window 60 --onlyvisible --pid "$app_pid") || fail "no splash window"
read -r x y w h < <(outer_geometry "$splash")
[ "$w $h" = "302 195" ] || fail "splash size $w x $h"
[ "$x $y" = "361 286" ] || fail "splash position $x,$y"
import -window root "$shots/splash.png"
# A splash-screen window, which window managers and task bars know: no frame, no task-bar
# entry, and no title of its own.
type=$(xprop -id "$splash" _NET_WM_WINDOW_TYPE)
case "$type" in
*_NET_WM_WINDOW_TYPE_SPLASH*) ;;
*) fail "splash window type: $type" ;;
esac
title=$(xprop -id "$splash" WM_NAME)
case "$title" in
*'"Quillet"'*) fail "the splash is titled: $title" ;;
esac

main=$(wait_main_window 60) || fail "no main window"
# The outer size counts the frame: a window manager's title bar and borders come out of the
# client area, not on top of the 640 x 476.
read -r x y w h < <(settled_outer_geometry "$main")
[ "$w $h" = "640 476" ] || fail "main window outer size $w x $h"
[ "$x $y" = "192 146" ] || fail "main window position $x,$y"
# The splash is gone once the main window is there (a loaded machine may take seconds).
for _ in $(seq 1 300); do
    [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -eq 1 ] && break
    sleep 0.1
done
[ "$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)" -eq 1 ] || fail "splash still shown"

# The background art, pixel for pixel, where no control covers it: headings and labels drawn
# into the picture (their letter edges catch a picture drawn off its corner) and the gaps
# between the panels (the picture's gradient catches another picture). Points in client
# coordinates, which are the picture's own.
# shellcheck disable=SC2054 # each element is one "x,y" point
points=(
    8,8       # top-left corner
    210,30    # the title, left edge of its first letter
    227,30    # the title, inside its first letter
    68,61     # SOURCE FILES
    233,73    # filter
    236,107   # TARGET PARAMETERS
    418,76    # TARGET FILES & NUMBERS
    216,200   # between the source lists and the buttons
    392,200   # between the buttons and the number column
    460,200   # between the number column and the target files
    628,200   # right of the target files
    320,444   # below the status line
    630,446   # bottom-right corner
)
mapfile -t expected < <(sample_pixels "$art" 0 0 "${points[@]}")
[ "${#expected[@]}" -eq "${#points[@]}" ] || fail "could not read $art"
read -r cx cy _ _ < <(client_geometry "$main")
# The first paint may come a moment after the window is mapped, seconds on a loaded machine.
for _ in $(seq 1 100); do
    import -window root "$shots/main.png"
    mapfile -t got < <(sample_pixels "$shots/main.png" "$cx" "$cy" "${points[@]}")
    wrong=()
    for i in "${!points[@]}"; do
        [ "${got[i]:-none}" = "${expected[i]}" ] ||
            wrong+=("${points[i]}: ${got[i]:-none}, art ${expected[i]}")
    done
    [ ${#wrong[@]} -eq 0 ] && break
    sleep 0.2
done
[ ${#wrong[@]} -eq 0 ] || fail "the window does not show the background art at ${wrong[*]}"

end_program "$main"
echo "startup ok${wm:+ under $wm}; screenshots in $shots"
