# shellcheck shell=bash disable=SC2034 # binary, shots and wm are for the sourcing test
# Shared by the end-to-end tests: a private Xvfb display, optionally with a window manager on
# it, and a scratch directory; all of them go when the test exits, however it exits. Source
# it, then call begin_test.
#
# The display number is the one Xvfb chose and reported itself (-displayfd): a number probed
# in advance can be taken by another server before ours starts, and a test that then talks to
# that server fails, or passes, on someone else's screen. DISPLAY from the caller's
# environment is never used.
set -euo pipefail
unset DISPLAY

xvfb_pid=""
wm_pid=""
app_pid=""
bus_pid=""
work=""
session=""
wm=""

# stop_process <pid>: ends a process this test started and reaps it. A SIGTERM can be lost
# (mutter sent one in its first moments on a loaded machine took no notice and the test waited
# for it until ctest's limit); what is still there half a minute later gets SIGKILL.
stop_process() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait_until 300 ended "$1" || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

end_session() {
    # The program and the window manager first: once the server is gone they could only die
    # of a broken connection, with noise on stderr.
    stop_process "$app_pid"
    app_pid=""
    # The program leaves the accessibility bus before it goes, and the bus's services leave
    # the display before it goes.
    end_bus
    stop_process "$wm_pid"
    stop_process "$xvfb_pid"
    wm_pid="" xvfb_pid=""
    [ -n "$work" ] && rm -rf "$work"
    [ -n "$session" ] && rm -rf "$session"
    return 0
}
trap end_session EXIT
# A timeout or Ctrl+C must clean up too; bash runs the EXIT trap only on a normal exit.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# A command that fails in the test's own lines ends the test (set -e); this says which.
trap 'echo "FAIL${wm:+ (under $wm)}: line $LINENO: status $? of: $BASH_COMMAND" >&2' ERR

check_no_key_repeat() { # the server of $DISPLAY repeats no key within a test's time
    local settings delay
    settings=$(xset q 2>/dev/null)
    grep -q 'auto repeat: *off' <<<"$settings" && return 0
    delay=$(sed -n 's/.*auto repeat delay: *\([0-9]*\).*/\1/p' <<<"$settings")
    [ -n "$delay" ] && [ "$delay" -ge 60000 ] ||
        fail "key repeat is not off on $DISPLAY (repeat delay '${delay}')"
}

start_display() { # start_display <width>x<height>: starts Xvfb and exports its DISPLAY
    local size=$1 number=""
    # Xvfb writes the number followed by a newline once it accepts connections; read -r
    # fails until the newline is there, so a half-written number is never taken.
    : >"$session/display"
    # No key repeat on this server: on a loaded machine a key-up can wait long enough for the
    # server to repeat the key ("DDDDDDDDDDOC" typed for "DOC"). Xvfb takes no "xset r off",
    # so the first repeat comes after a minute (the longest delay XKB holds), longer than any
    # key of a test is down.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        -ardelay 60000 -arinterval 60000 \
        3>"$session/display" >"$session/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # Up to 30 s: a busy machine starts a server slowly, and nothing is tested before it.
    for _ in $(seq 1 300); do
        if read -r number <"$session/display" 2>/dev/null && [[ $number =~ ^[0-9]+$ ]]; then
            export DISPLAY=":$number"
            check_no_key_repeat
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$session/xvfb.log" >&2
    fail "Xvfb did not start"
}

start_window_manager() { # start_window_manager openbox
    local wm=$1
    [ "$wm" = openbox ] || fail "unknown window manager: $wm"
    command -v openbox >/dev/null || fail "openbox is not installed (./quillet.sh test installs it)"
    # The packaged configuration, not the user's: the frame and the placement rules are then
    # the same on every machine. No session manager, and no autostart (plain openbox never
    # runs one; openbox-session would).
    XDG_CONFIG_HOME="$session/wm-config" openbox --sm-disable \
        --config-file /etc/xdg/openbox/rc.xml >"$session/wm.log" 2>&1 &
    wm_pid=$!
    # The manager announces itself on the root window once it has taken over the screen.
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$session/wm.log" >&2
    fail "$wm did not start"
}

# begin_test <quillet binary> <screenshot dir> [window manager]: what every test starts with.
# Sets $binary, $shots (a subdirectory per window manager) and $wm, makes $work, a fresh
# directory for the test's files, and starts a 1024x768 display (DISPLAY is set), or one of
# $screen_size when the test sets it, with the window manager if one is named.
begin_test() {
    binary=$(realpath "$1")
    wm=${3:-}
    shots=$2${wm:+/$wm}
    mkdir -p "$shots"
    work=$(mktemp -d)
    # The display's own files live apart, so a program listing $work sees only the test's.
    session=$(mktemp -d)
    # Qt wants a private runtime directory and warns on every start without one.
    export XDG_RUNTIME_DIR="$session/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # The program journals its runs and reads the journals at start-up: the test's own, never
    # the user's.
    export XDG_STATE_HOME="$session/state"
    start_display "${screen_size:-1024x768}"
    [ -z "$wm" ] || start_window_manager "$wm"
}

# The distribution's python, where python3-pyatspi installs: a python of the user's own
# (pyenv, a virtual environment) does not see it.
python=/usr/bin/python3
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# wait_until <tries> <command...>: runs the command every 0.1 s until it succeeds, at most
# <tries> times; returns the command's status.
wait_until() {
    local tries=$1 i
    shift
    for ((i = 1; i < tries; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# wait_alive <tries> <pid> <command...>: the same, giving up once process <pid> has ended.
wait_alive() {
    local pid=$2
    local tries=$1
    shift 2
    wait_until "$tries" alive_or_done "$pid" "$@"
    "$@"
}
alive_or_done() { # alive_or_done <pid> <command...>: the command succeeds, or <pid> is gone
    local pid=$1
    shift
    "$@" || ! kill -0 "$pid" 2>/dev/null
}

# start_accessibility_bus: a session bus of the test's own (the caller's, if any, is never
# touched) with the accessibility bus started on it, for a program started after this with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Exports DBUS_SESSION_BUS_ADDRESS; sets $bus_pid.
start_accessibility_bus() {
    "$python" -c 'import pyatspi' 2>/dev/null ||
        fail "$python has no pyatspi (./quillet.sh test installs python3-pyatspi)"
    "$python" "$e2e_dir/session_bus.py" "$session/bus" >"$session/bus.address" \
        2>"$session/bus.log" &
    bus_pid=$!
    wait_alive 100 "$bus_pid" test -s "$session/bus.address" ||
        { cat "$session/bus.log" >&2; fail "no session bus"; }
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$session/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    # The program joins the accessibility bus only once that is there; asking for its address
    # starts it.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null || fail "the accessibility bus did not start"
}

end_bus() {
    # session_bus.py ends the bus and waits for every service it activated.
    stop_process "$bus_pid"
    bus_pid=""
}

# wait_window <seconds> <xdotool search args...>: prints the first matching window id.
wait_window() {
    local seconds=$1 id
    shift
    for _ in $(seq 1 $((seconds * 10))); do
        id=$(xdotool search "$@" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# program_window <seconds> main|box: prints the program's main window, or one of its message
# boxes. Both have the program's title and can be on the screen together (the question about an
# interrupted run comes right after the main window); a box is transient for the main window,
# the main window for none.
program_window() {
    local id transient
    for _ in $(seq 1 $(($1 * 10))); do
        for id in $(xdotool search --onlyvisible --name '^Quillet 1\.32$' 2>/dev/null); do
            # A window gone between the search and the question is neither.
            transient=$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null) || continue
            case "$2:$transient" in
            main:*"not found"* | box:*"window id"*)
                echo "$id"
                return 0
                ;;
            esac
        done
        sleep 0.1
    done
    return 1
}

wait_main_window() { program_window "$1" main; } # wait_main_window <seconds>
wait_box() { program_window "$1" box; }          # wait_box <seconds>

# client_geometry <window>: prints "x y width height" of the client area, x and y on the
# screen. Under a window manager the client sits inside a frame; this is the inside.
client_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# frame_window <window>: the window's ancestor that is a child of the root, which is the
# window manager's frame, or the window itself when nothing reparented it.
frame_window() {
    local id=$1 info parent root
    while :; do
        info=$(xwininfo -children -id "$id")
        root=$(awk '/Root window id:/ { print $4 }' <<<"$info")
        parent=$(awk '/Parent window id:/ { print $4 }' <<<"$info")
        [ "$parent" = "$root" ] && break
        id=$parent
    done
    echo "$id"
}

# outer_geometry <window>: prints "x y width height" of the window as the user sees it on
# the screen, frame, title bar and X border included.
outer_geometry() {
    xwininfo -id "$(frame_window "$1")" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        /Border width:/ { b = $NF }
        END { print x, y, w + 2 * b, h + 2 * b }'
}

# settled <command> <window>: the command's output once it has stayed the same for a second,
# or the last one read while the window was there when it goes first (a splash at the end of
# its time, on a slow machine).
settled() {
    local now last="" same=0
    for _ in $(seq 1 80); do
        now=$("$1" "$2")
        xwininfo -id "$2" >/dev/null 2>&1 || break
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 10 ] && break
        else
            same=0
            last=$now
        fi
        sleep 0.1
    done
    echo "$last"
}

# settled_outer_geometry <window>: outer_geometry once it has stayed the same for a second.
# A window manager frames a new window after it is mapped, and the program corrects its size
# and place for the frame after that; what counts is where the window comes to rest. Half a
# second was once too short on a loaded machine (the correction came after it).
settled_outer_geometry() { settled outer_geometry "$1"; }

# frame_extents <window>: prints "left right top bottom" as the window manager declares
# them (_NET_FRAME_EXTENTS), "0 0 0 0" without one.
frame_extents() {
    local line
    line=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true)
    if [[ $line == *=* ]]; then
        tr -d ',' <<<"${line#*= }"
    else
        echo "0 0 0 0"
    fi
}

# pointer_to <window> <x> <y>: the pointer to client coordinates of a window.
pointer_to() {
    local wx wy X Y
    read -r wx wy _ _ < <(client_geometry "$1")
    eval "$(xdotool getmouselocation --shell)"
    # --sync waits for the pointer to arrive, which a pointer already there never does.
    [ "$X $Y" = "$((wx + $2)) $((wy + $3))" ] ||
        xdotool mousemove --sync $((wx + $2)) $((wy + $3))
}

# click_at <window> <x> <y> [modifier]: a click at client coordinates of a window.
click_at() {
    local mod=${4:-}
    pointer_to "$1" "$2" "$3"
    if [ -n "$mod" ]; then
        xdotool keydown "$mod" click 1 keyup "$mod"
    else
        xdotool click 1
    fi
}

# shown_text: the text of the box that has the keyboard focus, as the window shows it. Ctrl+A
# selects it all, which on X makes it the primary selection, and the selection is read back
# from the program. The keys reach the program in the order they were sent, so the text read
# holds every key typed before. A box without text selects nothing and cannot be read so.
shown_text() {
    xdotool key ctrl+a
    timeout 10 xclip -o -selection primary 2>/dev/null
}

# type_text <text>: types the text over what the focused box holds, and waits until the box
# shows it. A key lost or repeated by a busy server fails here, where it happened.
type_text() {
    local shown="" i
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    for ((i = 0; i < 300; i++)); do
        shown=$(shown_text) || shown=""
        [ "$shown" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the box shows '$shown' after '$1' was typed"
}

# fill_rename_list <window> <prefix>: types the prefix into the main window's prefix box
# (248,136, 121 x 19) and adds every file with Shift+SELECT (224,248, 161 x 25). The focus
# is left in the prefix box, where Enter is RENAME, and the window is idle.
fill_rename_list() {
    wait_ready "$1"
    click_at "$1" 300 145
    type_text "$2"
    click_at "$1" 300 260 shift
    click_at "$1" 300 145
    wait_idle 60 "$app_pid" || fail "the program is still busy a minute after SELECT"
}

# open_extension_dialog: Enter in the prefix box; sets `dialog` to the extension dialog,
# focused and idle, where Enter starts the run.
open_extension_dialog() {
    xdotool key Return
    dialog=$(wait_window 60 --onlyvisible --name '^EXTENSION FILE NAME$') || fail "no dialog"
    wait_ready "$dialog"
}

# wait_gone <seconds> <xdotool search args...>: waits until no window matches.
wait_gone() {
    local seconds=$1
    shift
    for _ in $(seq 1 $((seconds * 10))); do
        xdotool search "$@" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# wait_focus <seconds> <window>: until the X keyboard focus is on <window>.
wait_focus() {
    for _ in $(seq 1 $(($1 * 10))); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# sample_pixels <image> <x0> <y0> <x,y>...: prints the colour (#RRGGBB) of each point, one a
# line, the points counted from x0,y0. One decode of the image for all of them.
sample_pixels() {
    local image=$1 x0=$2 y0=$3 point crops=()
    shift 3
    for point in "$@"; do
        crops+=('(' -clone 0 -crop "1x1+$((x0 + ${point%,*}))+$((y0 + ${point#*,}))" +repage ')')
    done
    convert "$image" "${crops[@]}" -delete 0 +append -depth 8 txt:- |
        awk 'NR > 1 { print substr($3, 1, 7) }'
}

# process_work <pid>: the processor time the process has used, in clock ticks, followed by
# "+" while one of its threads runs, waits for a processor or waits for the disk. On a loaded
# machine a program with work to do can wait for a processor a long time without using any.
process_work() {
    # The fields after the name, which is in parentheses and may hold anything, ") " too.
    awk '{ match($0, /.*\) /); rest = substr($0, RSTART + RLENGTH) }
        FILENAME == ARGV[1] { split(rest, f, " "); ticks = f[12] + f[13] }
        { state = substr(rest, 1, 1); if (state == "R" || state == "D") busy = "+" }
        END { if (ticks == "") exit 1; print ticks busy }' \
        "/proc/$1/stat" "/proc/$1"/task/*/stat 2>/dev/null
}

# wait_idle <seconds> <pid>: until the process has had nothing to do for half a second (its
# lists read, its work done, every input taken), at most <seconds>. A test that sends what the
# window should take when idle waits for this first; on a loaded machine the work takes longer.
wait_idle() {
    local seconds=$1 pid=$2 last="" now quiet=0
    for _ in $(seq 1 $((seconds * 10))); do
        now=$(process_work "$pid") || return 1
        if [ "$now" = "$last" ] && [[ $now != *+ ]]; then
            quiet=$((quiet + 1))
            [ "$quiet" -ge 5 ] && return 0
        else
            quiet=0
        fi
        last=$now
        sleep 0.1
    done
    return 1
}

# wait_ready <window>: the window has the keyboard and the program is idle; what a user
# sees before typing.
wait_ready() {
    xdotool windowfocus --sync "$1"
    wait_idle 60 "$app_pid" || fail "the program is still busy after a minute"
}

# listing <dir>: the names in the directory, in byte order, each followed by a space.
listing() { (cd "$1" && ls -1 | LC_ALL=C sort | tr '\n' ' '); }
# listed_as <dir> <names>: the directory holds exactly these names (as listing prints them).
listed_as() { [ "$(listing "$1")" = "$2" ]; }

# viewable <window>: the window exists and is on the screen.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
off_screen() { ! viewable "$1"; }           # off_screen <window>
ended() { ! kill -0 "$1" 2>/dev/null; }       # ended <pid>

# end_program <window> [seconds]: Esc on the program's window must take the window off the
# screen within ten seconds (or <seconds>: Esc during work quits once the work is done) and
# end the program with exit status 0. A user takes a window that stays on Esc for a hang
# within a second or two; the rest is a loaded machine's margin. The process may take longer
# to end after that (a sanitizer build's exit is slow); it gets up to a minute more.
end_program() {
    xdotool windowfocus --sync "$1"
    xdotool key Escape
    wait_until $((${2:-10} * 10)) off_screen "$1" || fail "Esc did not close the window"
    wait_until 600 ended "$app_pid" || fail "Esc did not end the program"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
}

fail() {
    echo "FAIL${wm:+ (under $wm)}: $*" >&2
    exit 1
}
