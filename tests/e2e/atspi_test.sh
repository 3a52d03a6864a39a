#!/usr/bin/env bash
# A user's whole job through a screen reader's interface alone: atspi_job.py reads the
# controls' roles and names, hears the status line, types the prefix, chooses two of four
# files and presses the buttons over the accessibility bus, without a pointer or a key. Then
# the disk must show the two renamed, and every process the bus started must be gone.
# usage: atspi_test.sh <quillet binary> <screenshot dir> [window manager]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

job_pid=""
trap 'stop_process "$job_pid"; end_session' EXIT

begin_test "$@"
start_accessibility_bus

mkdir "$work/files"
for f in a.txt b.txt c.txt d.txt; do
    printf '%s' "$f" >"$work/files/$f"
done
(cd "$work/files" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$binary") &
app_pid=$!
# Only the window's appearance is waited for here; from now on the test talks AT-SPI alone.
wait_main_window 60 >/dev/null || fail "no main window"

# In the background: a signal to the test is handled at once, not when the job ends.
timeout 120 "$python" "$e2e_dir/atspi_job.py" "$app_pid" b.txt d.txt &
job_pid=$!
job_status=0
wait "$job_pid" || job_status=$?
job_pid=""
[ "$job_status" -eq 0 ] || fail "the job through AT-SPI failed"

# QUIT, pressed by the job, ends the program (a sanitizer build's leak check takes a while).
wait_until 600 ended "$app_pid" || fail "QUIT's Press action did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"

listed_as "$work/files" "DOC0001.txt DOC0002.txt a.txt c.txt " ||
    fail "names after the run: $(listing "$work/files")"
[ "$(cat "$work/files/DOC0001.txt")" = b.txt ] && [ "$(cat "$work/files/DOC0002.txt")" = d.txt ] ||
    fail "the chosen files were renamed out of order"

# Every process the bus started, and their children, as they are now; all must be gone once
# the bus has ended.
descendants() { # descendants <pid>: the pids below it
    local child
    for child in $(ps -o pid= --ppid "$1"); do
        echo "$child"
        descendants "$child"
    done
}
mapfile -t started < <(descendants "$bus_pid")
[ "${#started[@]}" -ge 3 ] ||
    fail "the bus started only: $(ps -o pid=,args= -p "$(IFS=,; echo "${started[*]}")")"
end_bus
left=$(ps -o pid=,args= -p "$(IFS=,; echo "${started[*]}")" || true)
[ -z "$left" ] || fail "left behind: $left"
if grep -q killing "$session/bus.log"; then
    cat "$session/bus.log" >&2
    fail "services outlived their bus"
fi
echo "atspi ok${wm:+ under $wm}: ${#started[@]} bus processes started and ended"
