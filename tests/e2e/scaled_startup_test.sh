#!/usr/bin/env bash
# The real program on a screen scaled to 150 % and 200 % (and at 100 % for comparison): the
# splash and the main window show the pictures drawn for that scale, one picture pixel to each
# screen pixel, and at 200 % every control covers twice its rectangle at 100 %, on its panel.
# usage: scaled_startup_test.sh <quillet binary> <screenshot dir> [window manager]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
# Large enough for the windows at twice their size.
# shellcheck disable=SC2034 # read by begin_test
screen_size=2048x1536
begin_test "$@"
assets=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../assets")
touch "$work/A.TXT" "$work/B.DOC"

# The picture drawn for a scale: the bitmap at 100 %, the variant beside it above.
art_for() { # art_for <name> <factor>
    case $2 in
    1) echo "$assets/$1.bmp" ;;
    *) echo "$assets/$1@${2}x.png" ;;
    esac
}

# device_points <factor> <x,y>...: the points, given in the design's pixels, in the screen's.
device_points() {
    local factor=$1
    shift
    printf '%s\n' "$@" | awk -F, -v f="$factor" '{ printf "%d,%d\n", $1 * f, $2 * f }'
}

# expect_art <screenshot> <x0> <y0> <art> <what> <device points...>: the screenshot, counted
# from x0,y0, shows the art's own pixel at each point.
expect_art() {
    local shot=$1 x0=$2 y0=$3 art=$4 what=$5 expected got wrong=() i
    shift 5
    mapfile -t expected < <(sample_pixels "$art" 0 0 "$@")
    [ "${#expected[@]}" -eq "$#" ] || fail "could not read $art"
    mapfile -t got < <(sample_pixels "$shot" "$x0" "$y0" "$@")
    local points=("$@")
    for i in "${!points[@]}"; do
        [ "${got[i]:-none}" = "${expected[i]}" ] ||
            wrong+=("${points[i]}: ${got[i]:-none}, art ${expected[i]}")
    done
    [ ${#wrong[@]} -eq 0 ] && return 0
    echo "$what: ${wrong[*]}"
    return 1
}

# Where the pictures show, in the design's pixels: letter edges, fine rules and the gradient
# between the panels. A picture enlarged from the 1x one differs at all but a few of them: its
# edges are soft and its colours are the 1x palette's. Half pixels fall between the 1x
# picture's pixels.
# shellcheck disable=SC2054 # each element is one "x,y" point
background_points=(
    8,8 209,30 213.5,30 227,30 68,61 68.5,58 233,73 236,107 236.5,104 418,76 300,48.5
    216,200 392,200 460,200 628,200 320,444 630,446
)
# shellcheck disable=SC2054
splash_points=(20,20 6,60 6.5,61 60,70 100,96 148,80 148.5,76 120,108 148,142 148,160 250,180)

# The main window's controls in the design's pixels, those with a gap of the picture all round
# (left, top, width, height).
controls=(
    "driveList 24 72 185 21" "patternBox 264 64 105 19" "prefixBox 248 136 121 19"
    "startBox 248 176 121 19" "incrementBox 248 216 121 19" "renameButton 224 304 161 49"
    "quitButton 224 360 161 25" "numberList 400 88 57 277" "renameListView 464 88 153 277"
    "statusLine 16 392 610 13"
)

# first_difference <mask> <x> <y> <right|left|down|up> <length>: walks from x,y and prints the
# coordinate (x across, y up and down) of the first white pixel of the mask, nothing if none.
first_difference() {
    local mask=$1 x=$2 y=$3 dir=$4 n=$5 geometry
    case $dir in
    right) geometry="${n}x1+$x+$y" ;;
    left) geometry="${n}x1+$((x - n + 1))+$y" ;;
    down) geometry="1x${n}+$x+$y" ;;
    up) geometry="1x${n}+$x+$((y - n + 1))" ;;
    esac
    convert "$mask" -crop "$geometry" +repage -depth 8 txt:- | awk -v dir="$dir" -v x="$x" \
        -v y="$y" -v n="$n" '
        NR > 1 {
            split($1, p, /[,:]/)
            i = (dir == "right" || dir == "left") ? p[1] : p[2]
            if ($3 == "#FFFFFF") white[i] = 1
        }
        END {
            if (dir == "right" || dir == "down") {
                for (i = 0; i < n; i++) if (i in white) { print (dir == "right" ? x : y) + i; exit }
            } else {
                for (i = n - 1; i >= 0; i--) if (i in white) { print (dir == "left" ? x : y) - (n - 1 - i); exit }
            }
        }'
}

# control_rect <mask> <factor> <left> <top> <width> <height>: prints "left top width height"
# of what covers the picture there, in the screen's pixels, found from three design pixels
# outside each edge inwards along the control's middle lines.
control_rect() {
    local mask=$1 f=$2 x=$3 y=$4 w=$5 h=$6 span midx midy l r t b
    span=$((6 * f))
    midx=$(((x + w / 2) * f))
    midy=$(((y + h / 2) * f))
    l=$(first_difference "$mask" $(((x - 3) * f)) "$midy" right "$span")
    r=$(first_difference "$mask" $(((x + w + 3) * f - 1)) "$midy" left "$span")
    t=$(first_difference "$mask" "$midx" $(((y - 3) * f)) down "$span")
    b=$(first_difference "$mask" "$midx" $(((y + h + 3) * f - 1)) up "$span")
    if [ -z "$l" ] || [ -z "$r" ] || [ -z "$t" ] || [ -z "$b" ]; then
        echo "none"
    else
        echo "$l $t $((r - l + 1)) $((b - t + 1))"
    fi
}

declare -A rect_at_100
cd "$work"
for factor in 1 1.5 2; do
    QT_SCALE_FACTOR=$factor "$binary" &
    app_pid=$!

    splash=$(wait_window 60 --onlyvisible --pid "$app_pid") || fail "$factor: no splash window"
    read -r sx sy _ _ < <(client_geometry "$splash")
    mapfile -t points < <(device_points "$factor" "${splash_points[@]}")
    art=$(art_for splash "$factor")
    # The first paint may come a moment after the window is mapped; a screenshot counts only
    # while the splash is still there.
    problem="gone before a screenshot"
    for _ in $(seq 1 100); do
        import -window root "$shots/splash.png"
        xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$splash" || break
        mv "$shots/splash.png" "$shots/splash_$factor.png"
        problem=$(expect_art "$shots/splash_$factor.png" "$sx" "$sy" "$art" "splash" \
            "${points[@]}") && break
        sleep 0.1
    done
    [ -z "$problem" ] || fail "at $factor the splash is not $(basename "$art"); $problem"

    main=$(wait_main_window 60) || fail "$factor: no main window"
    settled_outer_geometry "$main" >/dev/null
    read -r cx cy _ _ < <(client_geometry "$main")
    mapfile -t points < <(device_points "$factor" "${background_points[@]}")
    art=$(art_for background "$factor")
    for _ in $(seq 1 100); do
        import -window root "$shots/main_$factor.png"
        problem=$(expect_art "$shots/main_$factor.png" "$cx" "$cy" "$art" "main window" \
            "${points[@]}") && break
        sleep 0.2
    done
    [ -z "$problem" ] || fail "at $factor the main window is not $(basename "$art"); $problem"

    # The controls' rectangles where the scale puts every edge on a whole pixel: white where
    # the screen differs from the picture, which is where something covers it.
    if [ "$factor" != 1.5 ]; then
        read -r aw ah < <(identify -format '%w %h\n' "$art")
        convert "$shots/main_$factor.png" -crop "${aw}x${ah}+$cx+$cy" +repage "$art" \
            -compose difference -composite -separate -background black -compose lighten \
            -flatten -threshold 0 "$shots/covered_$factor.png"
        for control in "${controls[@]}"; do
            read -r name x y w h <<<"$control"
            covers=$(control_rect "$shots/covered_$factor.png" "$factor" "$x" "$y" "$w" "$h")
            designed="$((x * factor)) $((y * factor)) $((w * factor)) $((h * factor))"
            [ "$covers" = "$designed" ] ||
                fail "at $factor $name covers $covers, designed $designed (screen pixels)"
            if [ "$factor" = 1 ]; then
                rect_at_100[$name]=$covers
            else
                read -r x1 y1 w1 h1 <<<"${rect_at_100[$name]}"
                [ "$covers" = "$((2 * x1)) $((2 * y1)) $((2 * w1)) $((2 * h1))" ] ||
                    fail "$name at 200 % covers $covers, at 100 % ${rect_at_100[$name]}"
            fi
        done
    fi

    end_program "$main"
done
echo "scaled startup ok${wm:+ under $wm}; screenshots in $shots"
