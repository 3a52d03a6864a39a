# Shared by the end-to-end tests: a private Xvfb display on a free number, ended with
# everything started on it when the test exits. Source it; it sets DISPLAY.
set -euo pipefail

xvfb_pid=""
app_pid=""

end_session() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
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

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
