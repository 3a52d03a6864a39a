#!/usr/bin/env bash
# The committed art is what the generator draws today: every file it writes is in assets/,
# byte for byte, so a change to the drawing that was not regenerated and committed fails here.
# usage: art_test.sh <make_art binary> <assets dir>
set -euo pipefail
make_art=$1
assets=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_art" "$work" >/dev/null
made=$(cd "$work" && ls | LC_ALL=C sort)
# Everything in assets/ but its build files is generated.
committed=$(cd "$assets" && ls | grep -vxE 'CMakeLists\.txt|assets\.qrc' | LC_ALL=C sort)
if [ "$made" != "$committed" ]; then
    echo "FAIL: the generator writes [$(echo $made)], assets/ holds [$(echo $committed)]" >&2
    exit 1
fi
status=0
for file in $made; do
    cmp "$work/$file" "$assets/$file" || {
        echo "FAIL: assets/$file is not what make_art draws; run ninja regenerate_art" >&2
        status=1
    }
done
[ "$status" -eq 0 ] && echo "art ok"
exit "$status"
