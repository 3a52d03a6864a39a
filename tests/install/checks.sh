# Shared by the installation tests: a scratch directory removed at exit, and failures that are
# counted rather than fatal, so that one run reports everything that is wrong. Source it, call
# fail for each finding, and finish with finish_checks <what>.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

finish_checks() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failures" >&2
        exit 1
    fi
    echo "$1 ok"
}
