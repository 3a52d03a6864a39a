#!/usr/bin/env bash
# The real program on a fresh X display: the splash, then the main window, then Esc.
# usage: startup_test.sh <quillet binary> <screenshot dir>
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
begin_test "$@"
touch "$work/A.TXT" "$work/B.DOC" "$work/C"

cd "$work"
"$binary" &
app_pid=$!

splash=$(wait_window 10 --onlyvisible --pid "$app_pid") || fail "no splash window"
read -r x y w h < <(geometry "$splash")
[ "$w $h" = "302 195" ] || fail "splash size $w x $h"
[ "$x $y" = "361 286" ] || fail "splash position $x,$y"
import -window root "$shots/splash.png"

main=$(wait_window 10 --onlyvisible --name '^Quillet 1\.32$') || fail "no main window"
read -r x y w h < <(geometry "$main")
[ "$w $h" = "640 476" ] || fail "main window size $w x $h"
[ "$x $y" = "192 146" ] || fail "main window position $x,$y"
# The splash is gone once the main window is there.
for _ in $(seq 1 30); do
    [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -eq 1 ] && break
    sleep 0.1
done
[ "$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)" -eq 1 ] || fail "splash still shown"
sleep 0.3
import -window root "$shots/main.png"

end_program "$main"
echo "startup ok; screenshots in $shots"
