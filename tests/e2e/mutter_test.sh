#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The real program under GNOME's own compositor: mutter, headless, with its Xwayland, on a
# 1280 x 1024 virtual monitor. Started as a GNOME session starts it (WAYLAND_DISPLAY,
# XDG_SESSION_TYPE and DISPLAY set), the program comes up as X windows there whose outer
# frames (the title bar mutter draws included) have their designed sizes, centred within a
# pixel; and a small rename from the keyboard alone works.
#
# Mutter takes the first free X display and makes its sockets in /tmp/.X11-unix, and Xwayland
# listens on an abstract socket too; so it runs in a mount and network namespace of its own,
# with a /tmp of its own, where its display cannot meet anyone else's. It skips (77) where
# mutter is not installed or no namespace can be made.
# Xwayland without a root window of its own shows no screenshot of it; the geometry is read.
# usage: mutter_test.sh <quillet binary>
set -euo pipefail

skip() {
    echo "SKIP: $*"
    exit 77
}

case ${QUILLET_MUTTER_STAGE:-} in
"")
    for tool in mutter Xwayland dbus-run-session unshare xdotool xwininfo xprop xset; do
        command -v "$tool" >/dev/null ||
            skip "$tool is not installed (./quillet.sh test installs mutter and the X tools)"
    done
    # Root makes the namespaces itself; anyone else in a user namespace of their own.
    namespace=(unshare --mount --net)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare --map-root-user --mount --net)
    "${namespace[@]}" true 2>/dev/null || skip "cannot make a mount and network namespace here"
    QUILLET_MUTTER_STAGE=namespace exec "${namespace[@]}" bash "$0" "$@"
    ;;
namespace)
    # unshare made every mount private to the namespace; this /tmp goes with it. A binary or
    # a test that lives in the old /tmp (a build there) is bound into the new one, where it
    # is found by the same name.
    # Each through a descriptor opened before: its old name leads into the new /tmp.
    binary_dir=$(dirname "$(realpath "$1")")
    tests_dir=$(dirname "$(realpath "$0")")
    exec 8<"$binary_dir" 9<"$tests_dir"
    mount -t tmpfs -o mode=1777 quillet-tmp /tmp
    mkdir -m 1777 /tmp/.X11-unix
    for fd_dir in "8 $binary_dir" "9 $tests_dir"; do
        case ${fd_dir#* } in
        /tmp/*)
            mkdir -p "${fd_dir#* }"
            mount --no-canonicalize --bind "/proc/self/fd/${fd_dir%% *}" "${fd_dir#* }"
            ;;
        esac
    done
    exec 8<&- 9<&-
    # A session bus of the test's own, which mutter wants; it ends with the test.
    QUILLET_MUTTER_STAGE=session exec dbus-run-session -- bash "$0" "$@"
    ;;
session) ;;
*) exit 2 ;;
esac

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
binary=$(realpath "$1")
wm=mutter # named in fail()
mutter_pid=""

end_session() {
    stop_process "$app_pid"
    # Mutter ends its Xwayland as it goes.
    stop_process "$mutter_pid"
    app_pid="" mutter_pid=""
    [ -n "$work" ] && rm -rf "$work"
    [ -n "$session" ] && rm -rf "$session"
    return 0
}

work=$(mktemp -d)
session=$(mktemp -d)
export XDG_RUNTIME_DIR=$session/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_STATE_HOME=$session/state
# GNOME's settings of the test's own, not the user's.
export XDG_CONFIG_HOME=$session/config XDG_DATA_HOME=$session/data XDG_CACHE_HOME=$session/cache
unset WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP

# The log is there before mutter is: the shell opens it for mutter only after the fork, and a
# reading below that came first would find no file and end the test.
: >"$session/mutter.log"
mutter --headless --wayland --virtual-monitor 1280x1024 >"$session/mutter.log" 2>&1 &
mutter_pid=$!
x_number="" wayland_name=""
for _ in $(seq 1 150); do
    x_number=$(sed -n 's/.*Using public X11 display :\([0-9][0-9]*\).*/\1/p' "$session/mutter.log")
    wayland_name=$(sed -n "s/.*Using Wayland display name '\([^']*\)'.*/\1/p" "$session/mutter.log")
    [ -n "$x_number" ] && [ -n "$wayland_name" ] && break
    kill -0 "$mutter_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$x_number" ] || [ -z "$wayland_name" ]; then
    cat "$session/mutter.log" >&2
    kill -0 "$mutter_pid" 2>/dev/null || skip "mutter did not start here (log above)"
    fail "mutter started but named no X display"
fi
export DISPLAY=":$x_number" WAYLAND_DISPLAY=$wayland_name XDG_SESSION_TYPE=wayland
export XDG_CURRENT_DESKTOP=GNOME
# Mutter's Xwayland lets in the clients that bring the cookie mutter wrote for it.
for _ in $(seq 1 100); do
    XAUTHORITY=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
    [ -n "$XAUTHORITY" ] && xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done
export XAUTHORITY
xwininfo -root >/dev/null 2>&1 || fail "Xwayland did not answer on $DISPLAY"
read -r screen_w screen_h < <(xwininfo -root |
    awk '/^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w, h }')
[ "$screen_w $screen_h" = "1280 1024" ] || fail "Xwayland's screen is $screen_w x $screen_h"
# No key repeat: a loaded machine must not turn one key into several.
xset r off
check_no_key_repeat

# visible_outer_geometry <window>: "x y width height" of the window as mutter draws it: the
# client and the frame mutter declares. Mutter's frame window is wider than that by the
# invisible borders it grabs the pointer with.
visible_outer_geometry() {
    local cx cy cw ch l r t b
    read -r cx cy cw ch < <(client_geometry "$1")
    read -r l r t b < <(frame_extents "$1")
    echo $((cx - l)) $((cy - t)) $((cw + l + r)) $((ch + t + b))
}

# both_geometries <window>: visible_outer_geometry, then mutter's frame window's outer_geometry.
both_geometries() {
    echo "$(visible_outer_geometry "$1") $(outer_geometry "$1")"
}

# expect_centred <what> <window> <width> <height>: the outer frame has that size, and both the
# frame and mutter's frame window are centred within a pixel.
expect_centred() {
    local what=$1 window=$2 want_w=$3 want_h=$4 x y w h fx fy fw fh cx cy
    # Both read at once: the splash may go while they settle.
    read -r x y w h fx fy fw fh < <(settled both_geometries "$window")
    echo "$what: outer frame $w x $h at $x,$y; mutter's frame window $fw x $fh at $fx,$fy"
    [ "$w $h" = "$want_w $want_h" ] || fail "$what: outer size $w x $h, not $want_w x $want_h"
    for cx in "$((2 * x + w - screen_w))" "$((2 * fx + fw - screen_w))"; do
        for cy in "$((2 * y + h - screen_h))" "$((2 * fy + fh - screen_h))"; do
            # Twice the distance of the centres, so that a pixel is 2.
            ((cx >= -2 && cx <= 2 && cy >= -2 && cy <= 2)) ||
                fail "$what: not centred: $w x $h at $x,$y, frame window $fw x $fh at $fx,$fy" \
                    "on $screen_w x $screen_h"
        done
    done
}

for f in a.txt b.txt c.txt; do
    printf '%s' "$f" >"$work/$f"
done
cd "$work" || fail "cannot enter $work"
"$binary" >"$session/quillet.out" 2>&1 &
app_pid=$!

if ! splash=$(wait_window 60 --onlyvisible --pid "$app_pid"); then
    cat "$session/quillet.out" >&2
    fail "no window of the program on Xwayland's display $DISPLAY (a native Wayland window?)"
fi
expect_centred splash "$splash" 302 195

main=$(wait_main_window 60) || fail "no main window"
expect_centred "main window" "$main" 640 476

# From the keyboard alone: the prefix box is four Tabs on from the drive list, Alt+Shift+S
# takes every file, Alt+R opens the dialog, whose RENAME is Enter.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
wait_focus 30 "$main" || fail "the main window has no keyboard focus"
wait_idle 60 "$app_pid" || fail "the program is still busy after a minute"
xdotool key --delay 50 Tab Tab Tab Tab
type_text M
xdotool key --delay 50 alt+shift+s alt+r
dialog=$(wait_window 60 --onlyvisible --name '^EXTENSION FILE NAME$') ||
    fail "no dialog after Alt+R: the keys did not reach the program?"
expect_centred "extension dialog" "$dialog" 552 307
wait_focus 30 "$dialog" || fail "the dialog has no keyboard focus"
xdotool key Return
wait_gone 30 --onlyvisible --name '^EXTENSION FILE NAME$' || fail "the dialog stays"
wait_until 300 listed_as "$work" "M0001.txt M0002.txt M0003.txt " ||
    fail "names after the run: $(listing "$work")"
[ "$(cat M0001.txt)$(cat M0002.txt)$(cat M0003.txt)" = a.txtb.txtc.txt ] ||
    fail "files renamed out of order"

end_program "$main"
echo "mutter ok: outer frames 302 x 195, 640 x 476 and 552 x 307 centred on 1280 x 1024," \
    "a rename from the keyboard"
