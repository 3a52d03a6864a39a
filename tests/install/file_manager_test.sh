#!/usr/bin/env bash
# A real file manager offers Quillet on a folder: PCManFM-Qt, which reads the installed
# FileManager-Actions entry, on its own display. Its context menu on a folder, read through
# the accessibility bus, offers "Rename files with Quillet"; choosing it starts the installed
# Quillet on that folder (one argument, the folder's path, space and all), whose source list
# then shows the folder's files. Nothing the test started outlives it.
# usage: file_manager_test.sh <build dir> <screenshot dir>
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xvfb_session.sh"
build=$(realpath "$1")
label="Rename files with Quillet"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

command -v pcmanfm-qt >/dev/null ||
    fail "pcmanfm-qt is not installed (./quillet.sh test installs it)"

# The Quillets started by the file manager are not this script's children; each is known by
# the program file it runs, which is this test's own installation.
started_quillets() {
    local exe pid
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$root/usr/bin/quillet" ] || continue
        pid=${exe#/proc/}
        echo "${pid%/exe}"
    done
}
root=""
end_quillets() {
    local pid
    [ -n "$root" ] || return 0
    for pid in $(started_quillets); do
        kill "$pid" 2>/dev/null || true
    done
    wait_until 100 no_quillets || true
}
no_quillets() { [ -z "$(started_quillets)" ]; }
trap 'end_quillets; end_session' EXIT

begin_test "$build/quillet" "$2" openbox
start_accessibility_bus

root=$session/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$session/install.log" ||
    fail "cmake --install failed"
# The installation is the only Quillet and the only data the file manager and GLib see
# besides the system's; the home is empty, so no setting of the caller's counts.
export PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="$root/usr/share:/usr/share"
export HOME=$session/home XDG_CONFIG_HOME=$session/home/.config
export XDG_DATA_HOME=$session/home/.local/share XDG_CACHE_HOME=$session/home/.cache
export XDG_CONFIG_DIRS=/etc/xdg
mkdir -p "$HOME"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION

folder="$work/Holiday photos"
mkdir "$folder"
touch "$folder/beach.jpg" "$folder/dunes.jpg" "$work/notes.txt"
# Both programs join the accessibility bus: the file manager, and the Quillet it starts.
(cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb exec pcmanfm-qt "$work") \
    >"$session/file_manager.log" 2>&1 &
app_pid=$!

menu_status=0
timeout 120 "$python" "$here/folder_menu.py" choose "$app_pid" "Holiday photos" "$label" ||
    menu_status=$?
import -window root "$shots/file_manager_menu.png" 2>/dev/null || true
if [ "$menu_status" -ne 0 ]; then
    cat "$session/file_manager.log" >&2
    fail "no $label on the folder's menu"
fi

main=$(wait_main_window 60) || fail "choosing $label opened no Quillet window"
pid=$(xprop -id "$main" _NET_WM_PID | awk '{ print $NF }')
[ "$(readlink "/proc/$pid/exe")" = "$root/usr/bin/quillet" ] ||
    fail "the window is of $(readlink "/proc/$pid/exe"), not the installed quillet"
mapfile -d '' -t argv <"/proc/$pid/cmdline"
[ "${#argv[@]}" -eq 2 ] && [ "${argv[1]}" = "$folder" ] ||
    fail "quillet was started as: $(printf '[%s] ' "${argv[@]}")"
timeout 120 "$python" "$here/folder_menu.py" files "$pid" beach.jpg dunes.jpg ||
    fail "Quillet does not list the folder's files"
import -window root "$shots/file_manager_quillet.png" 2>/dev/null || true

timeout 60 "$python" "$here/folder_menu.py" quit "$pid" || fail "QUIT could not be pressed"
wait_until 600 ended "$pid" || fail "QUIT did not end Quillet"
[ -z "$(started_quillets)" ] || fail "Quillets left: $(started_quillets)"
echo "file manager ok: PCManFM-Qt offers $label and starts Quillet in the folder"
