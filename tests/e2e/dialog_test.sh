#!/usr/bin/env bash
# The extension dialog in the real program: its outer size and place on the screen, and the
# keyboard back in the main window once it closes, whichever way the user opened and closed
# it. A user who closes the dialog and goes on with Tab must reach the main window's controls.
# usage: dialog_test.sh <quillet binary> <screenshot dir> [window manager]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
begin_test "$@"

# Client coordinates in the main window: the prefix box, RENAME, and a gap between the source
# lists and the buttons, where the pointer explains nothing on the status line. In the dialog:
# CANCEL.
prefix_box=(300 145)
rename_button=(300 328)
gap=(216 200)
cancel_button=(364 240)

# status_line: a fingerprint of what the status line shows now, taken from the screen, with
# room below it for a text that wraps onto more lines.
status_line() {
    local cx cy
    read -r cx cy _ _ < <(client_geometry "$main")
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "610x48+$((cx + 16))+$((cy + 392))" +repage -depth 8 rgb:- |
        md5sum
}

# wait_status <seconds> <changed|unchanged> <fingerprint>
wait_status() {
    local seconds=$1 how=$2 before=$3 now
    for _ in $(seq 1 $((seconds * 5))); do
        now=$(status_line)
        if [ "$how" = changed ]; then [ "$now" != "$before" ] && return 0; fi
        if [ "$how" = unchanged ]; then [ "$now" = "$before" ] && return 0; fi
        sleep 0.2
    done
    return 1
}

mkdir "$work/files"
touch "$work/files/A.TXT" "$work/files/B.TXT"
(cd "$work/files" && exec "$binary") &
app_pid=$!
main=$(wait_main_window 60) || fail "no main window"
settled_outer_geometry "$main" >/dev/null
wait_ready "$main"
# Shift on SELECT adds every file: RENAME opens the dialog only for a non-empty list.
click_at "$main" 300 260 shift

# How the dialog is opened, and how it is closed.
cases=(
    "alt+r          Escape"
    "rename_button  cancel_button"
    "alt+r          alt+c"
)
n=0
for row in "${cases[@]}"; do
    read -r open close <<<"$row"
    n=$((n + 1))
    what="opened with $open, closed with $close"
    # The focus in the prefix box.
    click_at "$main" "${prefix_box[@]}"

    if [ "$open" = rename_button ]; then
        click_at "$main" "${rename_button[@]}"
    else
        xdotool key "$open"
    fi
    dialog=$(wait_window 60 --onlyvisible --name '^EXTENSION FILE NAME$') ||
        fail "no dialog ($what)"
    # 552 x 307 with the frame, centred on the 1024 x 768 screen.
    read -r x y w h < <(settled_outer_geometry "$dialog")
    [ "$w $h" = "552 307" ] || fail "dialog outer size $w x $h ($what)"
    [ "$x $y" = "236 230" ] || fail "dialog position $x,$y ($what)"
    wait_focus 10 "$dialog" || fail "the dialog has no keyboard focus ($what)"
    import -window root "$shots/dialog_$n.png"

    if [ "$close" = cancel_button ]; then
        click_at "$dialog" "${cancel_button[@]}"
    else
        xdotool key "$close"
    fi
    wait_gone 10 --onlyvisible --name '^EXTENSION FILE NAME$' || fail "the dialog stays ($what)"

    wait_focus 10 "$main" ||
        fail "the keyboard focus is on window $(xdotool getwindowfocus), not the main window" \
            "$main, after the dialog closed ($what)"
    if [ -n "$wm" ]; then
        active=$(xdotool getactivewindow)
        [ "$active" = "$main" ] || fail "active window $active, not the main window ($what)"
    fi
    # Tab must reach the main window's controls: the status line explains the next one, and
    # Shift+Tab brings back the text of the control that had the focus.
    # Only the pointer moves: a click would hand the window the focus itself.
    pointer_to "$main" "${gap[@]}"
    wait_idle 60 "$app_pid" || fail "the program is still busy after a minute ($what)"
    before=$(status_line)
    xdotool key Tab
    wait_status 10 changed "$before" || fail "Tab does not reach the main window ($what)"
    xdotool key shift+Tab
    wait_status 10 unchanged "$before" || fail "Shift+Tab does not reach the main window ($what)"
    import -window root "$shots/after_dialog_$n.png"
done

end_program "$main"
echo "dialog ok${wm:+ under $wm}; screenshots in $shots"
