#!/usr/bin/env bash
# The start-up of real binaries on a bare Xvfb, timed by startup_paint (exec -> splash
# painted -> main window painted), in an empty directory with an empty state directory.
# Several binaries (say a build before a change and one after) are started in a random order
# within each round, so that a machine busy with other work weighs on each alike.
#
#   bench/startup_bench.sh STARTUP_PAINT ROUNDS BINARY...
#
# Prints every start, then per binary the median and range of each figure. Set
# QUILLET_BENCH_CPUS (a taskset list, e.g. 2,3) to pin the server and the program.
set -euo pipefail
unset DISPLAY
[ $# -ge 3 ] || {
    echo "usage: $0 STARTUP_PAINT ROUNDS BINARY..." >&2
    exit 2
}
helper=$1 rounds=$2
shift 2
binaries=("$@")
pin=()
[ -n "${QUILLET_BENCH_CPUS:-}" ] && pin=(taskset -c "$QUILLET_BENCH_CPUS")

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/empty" "$work/state"

: >"$work/display"
"${pin[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
for _ in $(seq 1 100); do
    read -r number <"$work/display" 2>/dev/null && [[ $number =~ ^[0-9]+$ ]] && break
    sleep 0.05
done
[[ $number =~ ^[0-9]+$ ]] || {
    echo "Xvfb did not start" >&2
    exit 2
}
export DISPLAY=":$number" XDG_STATE_HOME="$work/state"

cd "$work/empty"
for round in $(seq 1 "$rounds"); do
    for i in $(shuf -e "${!binaries[@]}"); do
        line=$("${pin[@]}" "$helper" --runs=1 -- "${binaries[i]}" | sed -n 1p)
        echo "round=$round binary=$i $line"
        echo "$line" >>"$work/results.$i"
    done
done

# The median and range of one field over the rounds.
summary() { # summary <results file> <field>
    sed -n "s/.* $2=\([0-9.-]*\).*/\1/p" "$1" | sort -g |
        awk -v name="$2" '{ v[NR] = $1 } END {
            if (NR == 0) { print name " none"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%s median=%.1f min=%.1f max=%.1f", name, m, v[1], v[NR] }'
}
for i in "${!binaries[@]}"; do
    echo "binary=$i ${binaries[i]}: runs=$(grep -c handover "$work/results.$i" || true)" \
        "$(summary "$work/results.$i" splash_ms)" "$(summary "$work/results.$i" main_ms)" \
        "$(summary "$work/results.$i" handover_ms)"
done
