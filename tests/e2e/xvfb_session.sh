# Shared by the end-to-end tests: a private Xvfb display on a free number, ended with
# everything started on it when the test exits, and a scratch directory removed then. Source
# it, then call begin_test.
set -euo pipefail

xvfb_pid=""
app_pid=""
work=""

end_session() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "$work" ] && rm -rf "$work"
    return 0
}
trap end_session EXIT

start_display() { # start_display <width>x<height>
    local geometry=${1:-1024x768} n
    for n in $(seq 91 199); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "${geometry}x24" -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 1 100); do
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    echo "no free X display" >&2
    return 1
}

# begin_test <quillet binary> <screenshot dir>: what every test starts with. Sets $binary
# and $shots, starts a 1024x768 display (DISPLAY is set) and makes $work, a fresh directory.
begin_test() {
    binary=$1
    shots=$2
    mkdir -p "$shots"
    start_display 1024x768
    work=$(mktemp -d)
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

# geometry <window>: prints "x y width height".
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# end_program <window>: Esc on the program's window must end it within five seconds, with
# exit status 0.
end_program() {
    xdotool windowfocus --sync "$1"
    xdotool key Escape
    for _ in $(seq 1 50); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "Esc did not end the program"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
