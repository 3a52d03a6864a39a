#!/usr/bin/env bash
# The whole job with Orca itself, keys only: Orca from the distribution, with speech off (its
# debug log keeps every utterance it would speak), in a session of the test's own. Choose files,
# hear what was added, review and trim the rename list, run, hear the result, undo and hear
# that; on the way, every box read whole, the drive, directory and file lists saying where the
# user is, and the window presented as a frame.
# usage: orca_test.sh <quillet binary> <screenshot dir> [window manager]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

if ! command -v orca >/dev/null; then
    echo "SKIP: Orca is not installed (./quillet.sh test installs it)"
    exit 77
fi

orca_pid=""
log=""
# On a failure Orca's log is kept beside the screenshots, for what it heard and did.
keep_log() {
    [ -n "$log" ] && [ -f "$log" ] && cp "$log" "$shots/orca.log"
    return 0
}
# Orca runs as the first process of its namespace, under unshare, which ignores the ends
# it is sent while it waits: Orca itself is ended, and unshare follows.
stop_orca() {
    [ -n "$orca_pid" ] || return 0
    local inner
    inner=$(pgrep -P "$orca_pid" || true)
    if [ -n "$inner" ]; then
        kill "$inner" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "$inner" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$inner" 2>/dev/null || true
    fi
    stop_process "$orca_pid"
    orca_pid=""
}
trap 'status=$?; [ "$status" -eq 0 ] || keep_log; stop_orca; end_session' EXIT

begin_test "$@"
start_accessibility_bus

# Orca refuses to start beside another Orca of the user (it looks for them by name), and
# --replace would kill them: it runs in a process namespace of its own, where it is alone.
namespace=()
if unshare --pid --fork --mount-proc --kill-child true 2>/dev/null; then
    namespace=(unshare --pid --fork --mount-proc --kill-child)
elif unshare --user --map-current-user --pid --fork --mount-proc --kill-child true 2>/dev/null; then
    namespace=(unshare --user --map-current-user --pid --fork --mount-proc --kill-child)
elif pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "SKIP: another Orca of this user runs, and no process namespace can keep ours apart"
    exit 77
fi

mkdir "$work/files"
for f in IMG_0001.JPG IMG_0002.JPG IMG_0003.JPG IMG_0004.JPG; do
    printf '%s' "$f" >"$work/files/$f"
done

# Its own home, settings and caches: nothing of the user's is read or changed.
log=$session/orca.log
mkdir -p "$session/home" "$session/orca-prefs"
# Orca writes its log through a buffer, and the test reads it while Orca runs: a line at a
# time, so that what was said is there when it was said.
cat >"$session/orca-prefs/orca-customizations.py" <<'PY'
import orca.debug

if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
PY
HOME=$session/home XDG_CONFIG_HOME=$session/home/.config XDG_DATA_HOME=$session/home/.local/share \
    XDG_CACHE_HOME=$session/home/.cache \
    "${namespace[@]}" orca --disable speech --user-prefs "$session/orca-prefs" \
    --debug-file="$log" >"$session/orca.out" 2>&1 &
orca_pid=$!
wait_alive 600 "$orca_pid" grep -qs "Startup complete" "$log" ||
    { cat "$session/orca.out" >&2; fail "Orca did not start"; }

mark=0
# hear <seconds> <utterance>...: waits until Orca has said these, one after the other, since
# the last press.
hear() {
    local seconds=$1
    shift
    for _ in $(seq 1 $((seconds * 5))); do
        "$python" "$e2e_dir/orca_heard.py" "$log" "$mark" "$@" >/dev/null && return 0
        kill -0 "$orca_pid" 2>/dev/null || fail "Orca ended"
        sleep 0.2
    done
    "$python" "$e2e_dir/orca_heard.py" "$log" "$mark" "$@" >&2 ||
        fail "Orca did not say: $*"
}
# orca_idle: until Orca has written nothing for half a second (at most 20 s). A key that
# reaches Orca while it still reads the program's last events can stall both for as long as
# a D-Bus call may wait.
orca_idle() {
    local size last="" still=0
    for _ in $(seq 1 100); do
        size=$(stat -c %s "$log")
        if [ "$size" = "$last" ]; then
            still=$((still + 1))
            [ "$still" -ge 3 ] && return 0
        else
            still=0
            last=$size
        fi
        sleep 0.2
    done
}
# press <key>...: the keys, once Orca is done with what came before.
press() {
    orca_idle
    mark=$(stat -c %s "$log")
    xdotool key --delay 80 "$@"
}

(cd "$work/files" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$binary") &
app_pid=$!
win=$(wait_main_window 30) || fail "no main window"
xdotool windowfocus --sync "$win"

# The window is a frame.
hear 60 "Quillet 1.32 frame."

# The directory list: its current directory by name, without the blanks of the indent, and
# its level.
depth=$(($(tr -cd / <<<"$work/files" | wc -c) + 1))
press Tab
hear 30 "Directory." "List with $depth items." "files." "level $depth."

# The drive list says its drive.
drive=$(cd "$work/files" && df --output=target . | tail -n 1)
press shift+Tab
hear 30 "Drive combo box." "$drive" "Choose the disk drive... Use arrow keys or mouse."
press Tab
hear 30 "files." "level $depth."

# The file list says its current file.
press Tab
hear 30 "Source files." "List with 4 items." "IMG_0001.JPG."
press Down
hear 30 "IMG_0002.JPG."
press shift+Down shift+Down
hear 30 "IMG_0004.JPG."

# Every text box read whole, selected as the focus came.
press Tab
hear 30 "filter text." "*.* selected."
press Tab
hear 30 "prefix text." "UNTITLED" "selected."
orca_idle
mark=$(stat -c %s "$log")
xdotool type --delay 80 HOLIDAY
press Tab
hear 30 "starting number text." "0001 selected."

# SELECT by its key: what came in is heard, where the focus is.
press alt+s
hear 30 "notification 3 files added.  The rename list holds 3 files.  Press F6 to review it."

# F6 into the rename list; each row with its new name; Delete trims it.
press F6
hear 30 "Target files." "List with 3 items." "IMG_0002.JPG." \
    "IMG_0002.JPG → HOLIDAY0001.JPG."
press Down
hear 30 "IMG_0003.JPG." "IMG_0003.JPG → HOLIDAY0002.JPG."
press Delete
hear 30 "IMG_0004.JPG." "IMG_0004.JPG → HOLIDAY0002.JPG."
# F6 again: back to SELECT, where the focus came from.
press F6
hear 30 "SELECT push button."

# RENAME: the dialog, its box read whole ("*"); Enter runs, and the result is heard.
press alt+r
hear 30 "* selected."
press Return
hear 60 "notification 2 files renamed.  Press Ctrl+Z to put them back."
got=$(cd "$work/files" && ls -1 | LC_ALL=C sort | tr '\n' ' ')
[ "$got" = "HOLIDAY0001.JPG HOLIDAY0002.JPG IMG_0001.JPG IMG_0003.JPG " ] ||
    fail "names after the run: $got"

# Ctrl+Z: the question, Yes, and what was put back.
press ctrl+z
hear 30 "Yes push button."
press Return
hear 60 "notification 2 files put back to their old names."
got=$(cd "$work/files" && ls -1 | LC_ALL=C sort | tr '\n' ' ')
[ "$got" = "IMG_0001.JPG IMG_0002.JPG IMG_0003.JPG IMG_0004.JPG " ] ||
    fail "names after the put back: $got"

if grep -q "DELUGE" "$log"; then
    fail "Orca fell behind the program's events"
fi
end_program "$win"
stop_orca
echo "orca ok${wm:+ under $wm}"
