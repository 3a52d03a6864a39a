#!/usr/bin/env bash
# A run of 2,000 files on a slow disk in the real program: the directory is on the test FUSE
# file system with every create, link, unlink and rename slowed, so the run takes seconds.
# Throughout it the window must answer the window manager's ping within 250 ms (wm_ping): a
# user feels a window that takes longer as stuck, and a window that did the run itself would
# answer seconds late (each row is several slowed calls); a loaded machine's scheduling adds
# tens of milliseconds. And the status line must show the progress advancing:
# progress_watch.py reads its text over the accessibility bus and takes screenshots at several
# moments, whose status lines must differ.
# Afterwards the files must bear exactly the names and contents a run without the delay gives.
# usage: slow_run_test.sh <quillet binary> <screenshot dir> [window manager]
# with QUILLET_TESTFS and QUILLET_WM_PING naming the test file system and the ping tool.
# Exits 77 (skipped) where FUSE cannot be mounted.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

count=2000
delay_ms=2
source_name=IMG_%04d.JPG
# The status line (statusLine) in client coordinates: 240,5880 twips, 9150 x 195.
status_box=(16 392 610 13)

testfs=${QUILLET_TESTFS:-}
ping_tool=${QUILLET_WM_PING:-}
[ -x "$testfs" ] || fail "QUILLET_TESTFS does not name the test file system: '$testfs'"
[ -x "$ping_tool" ] || fail "QUILLET_WM_PING does not name the ping tool: '$ping_tool'"
if [ ! -r /dev/fuse ] || [ ! -w /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
    echo "skipped: no usable /dev/fuse or no fusermount3 on this machine"
    exit 77
fi

fs_pid=""
mnt=""
ping_pid=""
watch_pid=""
mounted() { [ -n "$mnt" ] && grep -qF " $mnt " /proc/self/mountinfo; }
end_fs() {
    # Lazy: a process that still has a descriptor open below the mount does not keep it.
    if mounted; then fusermount3 -u -z "$mnt" 2>/dev/null || true; fi
    [ -n "$fs_pid" ] || return 0
    for _ in $(seq 1 50); do
        kill -0 "$fs_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$fs_pid" 2>/dev/null || true
    wait "$fs_pid" 2>/dev/null || true
    fs_pid=""
}
# Whatever way the test ends, the program leaves the mount before it goes, and the mount goes
# before its directory is removed. A signal during the cleanup (a second Ctrl+C, the timeout
# arriving as the test ends) would cut it short and leave the mount; every step is bounded.
end_test() {
    trap '' HUP INT TERM
    stop_process "$ping_pid"
    stop_process "$watch_pid"
    stop_process "$app_pid"
    app_pid=""
    end_fs
    end_session
}
trap end_test EXIT

begin_test "$@"
rm -f "$shots"/progress_*.png "$shots"/status_*.png

# The files go into the backing directory directly, which is fast; the program sees them
# through the mount, where every change is slow.
mkdir "$work/backing" "$work/mnt"
for i in $(seq 1 $count); do
    # shellcheck disable=SC2059 # the name pattern is ours
    printf -v name "$source_name" "$i"
    printf '%s' "$name" >"$work/backing/$name"
done
mnt=$work/mnt
"$testfs" --delay-ms=$delay_ms "$work/backing" "$mnt" 2>"$session/testfs.log" &
fs_pid=$!
wait_alive 100 "$fs_pid" mounted ||
    { cat "$session/testfs.log" >&2; fail "the test file system did not mount"; }

start_accessibility_bus
(cd "$mnt" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$binary") &
app_pid=$!
main=$(wait_main_window 60) || fail "no main window"

helper_ready() { # helper_ready <output file> <pid> <what>: until the helper has printed "ready"
    wait_alive 200 "$2" grep -qx ready "$1" && return 0
    cat "${1%.out}.err" >&2
    fail "$3 did not start"
}
# -B: the watcher imports atspi_job.py, and the source tree gets no bytecode of it.
timeout 180 "$python" -B "$e2e_dir/progress_watch.py" "$app_pid" "$shots" $count "$source_name" \
    >"$session/watch.out" 2>"$session/watch.err" &
watch_pid=$!
helper_ready "$session/watch.out" "$watch_pid" "the status line's watcher"
"$ping_tool" "$main" --interval-ms=50 --limit-ms=250 >"$session/ping.out" 2>"$session/ping.err" &
ping_pid=$!
helper_ready "$session/ping.out" "$ping_pid" "the ping"

fill_rename_list "$main" P
import -window root "$shots/before_run.png"
open_extension_dialog
started=$(date +%s%N)
xdotool key Return

# The last file's new name, in the backing directory, where looking costs the run nothing.
last=$work/backing/$(printf 'P%04d.JPG' $count)
for _ in $(seq 1 3000); do
    [ -e "$last" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the run"
    sleep 0.05
done
[ -e "$last" ] || fail "the run did not end within 150 s"
run_ms=$((($(date +%s%N) - started) / 1000000))

kill -TERM "$ping_pid"
ping_status=0
wait "$ping_pid" || ping_status=$?
ping_pid=""
pings=$(grep -v '^ready$' "$session/ping.out" || true)
echo "run of $count files at $delay_ms ms a call: $run_ms ms; $pings"
[ "$ping_status" -eq 0 ] || {
    cat "$session/ping.err" >&2
    fail "the window did not answer every ping within 250 ms: $pings"
}
[ "$run_ms" -ge 2000 ] || fail "the run took only $run_ms ms: too short to show anything"
# The watcher ends once the progress text is gone; one still waiting for it has seen none.
for _ in $(seq 1 100); do
    kill -0 "$watch_pid" 2>/dev/null || break
    sleep 0.1
done
watch_status=0
if kill -0 "$watch_pid" 2>/dev/null; then
    stop_process "$watch_pid"
    echo "the run ended, and the watcher still waited for its progress" >>"$session/watch.err"
    watch_status=1
else
    wait "$watch_pid" || watch_status=$?
fi
watch_pid=""
[ "$watch_status" -eq 0 ] || {
    cat "$session/watch.out" "$session/watch.err" >&2
    fail "the status line did not show the run advancing"
}

# The status line as painted at each moment: each differs from the one before it, the first
# from the status line before the run.
read -r wx wy _ _ < <(client_geometry "$main")
crop() { # crop <screenshot> <output>
    local size=${status_box[2]}x${status_box[3]}
    convert "$1" -crop "$size+$((wx + status_box[0]))+$((wy + status_box[1]))" +repage "$2"
}
crop "$shots/before_run.png" "$shots/status_0.png"
previous=$shots/status_0.png
moments=0
while read -r shot before after; do
    moments=$((moments + 1))
    crop "$shot" "$shots/status_$moments.png"
    # compare: status 0 for the same pixels, 1 for different ones, 2 when it cannot compare.
    compared=0
    differing=$(compare -metric AE "$previous" "$shots/status_$moments.png" null: 2>&1) ||
        compared=$?
    [ "$compared" -le 1 ] || fail "the status line's pictures could not be compared: $differing"
    [ "$differing" != 0 ] ||
        fail "the status line painted at rows $before-$after is the same as at the moment before"
    previous=$shots/status_$moments.png
done < <(grep -v '^ready$' "$session/watch.out")
[ "$moments" -ge 3 ] || fail "only $moments moments of the run"
echo "the status line was painted anew at $moments moments of the run"

# Exactly what a run without the delay gives: P0001.JPG.. in the order of the names, each with
# the contents of the file it was.
got=$(cd "$mnt" && ls -1 | LC_ALL=C sort | md5sum)
want=$(seq -f 'P%04g.JPG' 1 $count | md5sum)
[ "$got" = "$want" ] || fail "names after the run: $(cd "$mnt" && ls | head -5) ..."
for i in $(seq 1 $count); do
    # shellcheck disable=SC2059
    printf -v want "$source_name" "$i"
    read -r content <"$(printf '%s/P%04d.JPG' "$mnt" "$i")" || true
    [ "$content" = "$want" ] || fail "P$i holds '$content', not '$want'"
done

end_program "$main"
echo "slow run ok${wm:+ under $wm}; screenshots in $shots"
