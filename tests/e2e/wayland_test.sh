#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The real program on a Wayland desktop: weston with its headless backend and Xwayland, on a
# runtime directory of its own. Started as a Wayland session starts it (WAYLAND_DISPLAY,
# XDG_SESSION_TYPE and DISPLAY set, no QT_QPA_PLATFORM), the program must come up as an X
# window on Xwayland, keep its outer size there and ask for the centre of the screen; a native
# Wayland client could do neither. Then a screenshot of the compositor's output.
#
# Without "geometry" the test requires the X window and reports the geometry it measured; with
# it, the outer size and the centred request are required too. Weston frames a window a moment
# after it is mapped and publishes no _NET_FRAME_EXTENTS: the window must refit to that frame.
# usage: wayland_test.sh <quillet binary> <screenshot dir> [geometry]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
binary=$(realpath "$1")
shots=$(realpath -m "$2")/wayland
check_geometry=${3:-}
wm=weston # named in fail()

weston_pid=""
xwayland_pid=""
x_number=""

# Everything this test started, newest first; Xwayland is weston's child and normally goes
# with it, but is ended by its own id if it has not.
end_session() {
    stop_process "$app_pid"
    stop_process "$weston_pid"
    if [ -n "$xwayland_pid" ] && kill -0 "$xwayland_pid" 2>/dev/null; then
        kill "$xwayland_pid" 2>/dev/null || true
        for _ in $(seq 1 30); do
            kill -0 "$xwayland_pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    app_pid="" weston_pid="" xwayland_pid=""
    [ -n "$work" ] && rm -rf "$work"
    [ -n "$session" ] && rm -rf "$session"
    return 0
}

skip() {
    echo "SKIP: $*"
    exit 77
}

for tool in weston Xwayland weston-screenshooter xdotool xwininfo identify; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (./quillet.sh test installs weston, xwayland and the X tools)"
done

mkdir -p "$shots"
work=$(mktemp -d)
session=$(mktemp -d)
runtime=$(mktemp -d -p "$session")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
# The caller's desktop must not leak in: every window-system variable is the test's own.
unset WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP

# 1024x768 as on the X displays of the other tests. The pixman renderer draws the output, so
# a screenshot shows it; --debug lets a client other than weston's own take that screenshot;
# the xwm scope logs what the X clients ask of weston's X window manager.
weston --backend=headless-backend.so --width=1024 --height=768 --use-pixman --xwayland \
    --no-config --socket=wayland-quillet --idle-time=0 --debug --log="$session/weston.log" \
    --logger-scopes=log,xwm-wm-x11 >"$session/weston.out" 2>&1 &
weston_pid=$!
for _ in $(seq 1 100); do
    [ -S "$runtime/wayland-quillet" ] &&
        x_number=$(sed -n 's/.*xserver listening on display :\([0-9][0-9]*\)$/\1/p' \
            "$session/weston.log" 2>/dev/null | head -n 1) &&
        [ -n "$x_number" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$x_number" ]; then
    cat "$session/weston.out" "$session/weston.log" >&2 2>/dev/null
    kill -0 "$weston_pid" 2>/dev/null || skip "weston did not start here (log above)"
    fail "weston started but reported no X display"
fi
# Weston took the display number with the X lock file, as X servers do; the file holds the
# id of the process that holds the display, which must be this test's weston and no one else.
lock_pid=$(tr -d ' \n' <"/tmp/.X$x_number-lock" 2>/dev/null || true)
[ "$lock_pid" = "$weston_pid" ] ||
    fail "display :$x_number is locked by process '$lock_pid', not by weston ($weston_pid)"
export WAYLAND_DISPLAY=wayland-quillet DISPLAY=":$x_number" XDG_SESSION_TYPE=wayland

# Weston starts Xwayland on the first X connection; the program should not pay for that in
# its window timing, as it does not on a desktop whose Xwayland is already up.
for _ in $(seq 1 100); do
    xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done
xwininfo -root >/dev/null 2>&1 || fail "Xwayland did not answer on $DISPLAY"
xwayland_pid=$(sed -n 's/.*Spawned Xwayland server, pid \([0-9][0-9]*\).*/\1/p' \
    "$session/weston.log" | head -n 1)
read -r screen_w screen_h < <(xwininfo -root | awk '/^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { print w, h }')
[ "$screen_w $screen_h" = "1024 768" ] || fail "Xwayland's screen is $screen_w x $screen_h"

cd "$work" || fail "cannot enter $work"
"$binary" >"$session/quillet.out" 2>&1 &
app_pid=$!

if ! main=$(wait_window 60 --all --onlyvisible --pid "$app_pid" --name '^Quillet 1\.32$'); then
    cat "$session/quillet.out" >&2
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended instead of showing its window"
    fail "no main window of the program on Xwayland's display $DISPLAY (a native Wayland window?)"
fi

# The outer size as X counts it: the frame window weston put the client into.
read -r fx fy fw fh < <(settled_outer_geometry "$main")
read -r cx cy cw ch < <(client_geometry "$main")
left=$((cx - fx)) top=$((cy - fy))
right=$((fw - cw - left)) bottom=$((fh - ch - top))
echo "weston's frame: $fw x $fh at $fx,$fy; the client $cw x $ch, frame margins" \
    "left $left, right $right, top $top, bottom $bottom"
# geometry_fail <message>: a failure when the geometry is required, a note otherwise.
geometry_fail() {
    if [ "$check_geometry" = geometry ]; then
        fail "$@"
    fi
    echo "note: $*"
    geometry_ok=no
}
geometry_ok=yes
[ "$fw $fh" = "640 476" ] || geometry_fail "main window outer size $fw x $fh (client $cw x $ch)"


# Where the program asked to be: its last configure request before the test looks. Qt places
# a window with static gravity, so the client's requested corner less the frame margins is
# where the outer corner was asked for. Weston's X window manager keeps a mapped window where
# it placed it, so the place it chose is reported, not required.
main_decimal=$((main))
request=$(sed -n "s/.*XCB_CONFIGURE_REQUEST (window $main_decimal) \([-0-9]*\),\([-0-9]*\) @ \([0-9]*\)x\([0-9]*\).*/\1 \2 \3 \4/p" \
    "$session/weston.log" | tail -n 1)
[ -n "$request" ] || geometry_fail "the program asked weston for no geometry of its main window"
read -r rx ry rw rh <<<"$request"
want_x=$(((screen_w - 640) / 2)) want_y=$(((screen_h - 476) / 2))
echo "asked for: the client $rw x $rh at $rx,$ry, so the outer corner at" \
    "$((rx - left)),$((ry - top)); centred is $want_x,$want_y"
[ "$rw $rh" = "$cw $ch" ] || geometry_fail "asked for a client of $rw x $rh, has $cw x $ch"
[ "$((rx - left)) $((ry - top))" = "$want_x $want_y" ] ||
    geometry_fail "asked for the outer corner at $((rx - left)),$((ry - top)), centred is $want_x,$want_y"
visible=$(sed -n "s/.*XWM: win $main_decimal geometry: \(.*\)$/\1/p" "$session/weston.log" | tail -n 1)
echo "weston draws the window's visible frame at ${visible:-?} inside its frame window"

# The compositor's own picture of its output: the panel, weston's decoration, the window.
mkdir "$session/shot"
(cd "$session/shot" && weston-screenshooter >"$session/shooter.log" 2>&1) ||
    fail "weston-screenshooter: $(cat "$session/shooter.log")"
shot=$(find "$session/shot" -name '*.png' | head -n 1)
[ -n "$shot" ] || fail "weston-screenshooter wrote no picture"
[ "$(identify -format '%w %h' "$shot")" = "1024 768" ] || fail "screenshot of the wrong size"
mv "$shot" "$shots/main.png"

# Esc is not sent: Xwayland of Debian 12 takes no synthetic keys into a window that weston has
# focused, and the keys are the other tests' business. Ended the way a session ends it.
kill "$app_pid"
wait_until 600 ended "$app_pid" || fail "the program did not end on SIGTERM"
wait "$app_pid" 2>/dev/null || true
app_pid=""
stop_process "$weston_pid"
ended_weston=$weston_pid
weston_pid=""
if [ -n "$xwayland_pid" ]; then
    wait_until 300 ended "$xwayland_pid" || fail "Xwayland ($xwayland_pid) outlived weston"
fi
# The display is free again: its lock file is gone, or is already another server's (a test
# running beside this one may take the number the moment it is free).
lock_pid=$(tr -d ' \n' <"/tmp/.X$x_number-lock" 2>/dev/null || true)
[ "$lock_pid" != "$ended_weston" ] || fail "weston left /tmp/.X$x_number-lock behind"
if [ "$geometry_ok" = yes ]; then
    echo "wayland ok: an X window on Xwayland, outer 640 x 476, centre asked for; screenshot in $shots"
else
    echo "wayland ok: an X window on Xwayland (geometry not kept, see the notes); screenshot in $shots"
fi
