#!/usr/bin/env bash
# A user's whole job from the keyboard alone: Tab into the source list, choose two of four
# files with the arrow keys and Ctrl+Space, Tab on to the prefix box and type it, SELECT,
# Alt+R, Enter in the dialog; then the disk. SELECT is pressed each way a keyboard user can:
# the access key and Space on the focused button take the chosen files, with Shift every
# file. The pointer is never moved and no button is ever clicked.
# usage: keyboard_test.sh <quillet binary> <screenshot dir> [window manager]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
begin_test "$@"

# How SELECT is pressed once the prefix box has the focus (xdotool commands, commas for
# spaces), and the names on disk after the run; b.txt and d.txt are the files chosen in the
# list. SELECT is three Tabs on from the prefix box. Shift is let go after Space, as a hand
# does; xdotool's own chord shift+space lets go of Shift first.
all="DOC0001.txt DOC0002.txt DOC0003.txt DOC0004.txt"
chosen="DOC0001.txt DOC0002.txt a.txt c.txt"
cases=(
    "key,alt+s                                            $chosen"
    "key,Tab,Tab,Tab,space                                $chosen"
    "key,Tab,Tab,Tab,Return                               $chosen"
    "key,alt+shift+s                                      $all"
    "key,Tab,Tab,Tab,keydown,shift,key,space,keyup,shift  $all"
    "key,Tab,Tab,Tab,shift+Return                         $all"
)
n=0
for row in "${cases[@]}"; do
    read -r keys expected <<<"$row"
    n=$((n + 1))
    what="SELECT by: ${keys//,/ }"
    dir="$work/$n"
    mkdir "$dir"
    for f in a.txt b.txt c.txt d.txt; do
        printf '%s' "$f" >"$dir/$f"
    done
    (cd "$dir" && exec "$binary") &
    app_pid=$!
    main=$(wait_main_window 60) || fail "no main window"
    # What a desktop does for a new window; the bare server gives the keyboard to the window
    # under the pointer. The lists are read by then.
    wait_ready "$main"

    # The drive list has the focus; the source list is two Tabs on, and Tab makes its first
    # row current without choosing it. Down chooses b.txt, Ctrl moves on without changing the
    # choice, Ctrl+Space adds d.txt.
    xdotool key --delay 50 Tab Tab Down ctrl+Down ctrl+Down ctrl+space
    # The filter box, then the prefix box.
    xdotool key --delay 50 Tab Tab
    type_text DOC
    # shellcheck disable=SC2086 # the commands are words
    xdotool ${keys//,/ }
    xdotool key alt+r
    dialog=$(wait_window 60 --onlyvisible --name '^EXTENSION FILE NAME$') ||
        fail "no dialog after Alt+R: the rename list stayed empty? ($what)"
    # The dialog takes the keyboard itself; Enter presses its RENAME.
    wait_focus 10 "$dialog" || fail "the dialog has no keyboard focus ($what)"
    xdotool key Return
    wait_gone 10 --onlyvisible --name '^EXTENSION FILE NAME$' || fail "the dialog stays ($what)"

    wait_until 300 listed_as "$dir" "$expected " || true
    got=$(listing "$dir")
    [ "$got" = "$expected " ] || fail "names after the run: $got, not $expected ($what)"
    # The chosen files in list order: b.txt before d.txt, or all four in turn.
    case $expected in
    *DOC0003*) order="a.txt b.txt c.txt d.txt" ;;
    *) order="b.txt d.txt" ;;
    esac
    i=0
    for f in $order; do
        i=$((i + 1))
        [ "$(cat "$dir/DOC000$i.txt")" = "$f" ] || fail "DOC000$i.txt is not $f ($what)"
    done
    import -window root "$shots/keyboard_$n.png"
    end_program "$main"
done
echo "keyboard ok${wm:+ under $wm}: ${#cases[@]} runs; screenshots in $shots"
