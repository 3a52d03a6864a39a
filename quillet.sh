#!/usr/bin/env bash
# Quillet's two commands:
#   ./quillet.sh run    installs what is missing, builds, and starts the program
#   ./quillet.sh test   installs what is missing, builds, and runs the whole test suite
#                       (the normal build, then the same suite under AddressSanitizer and
#                       UndefinedBehaviorSanitizer)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"

packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang-format fonts-liberation locales-all xvfb xdotool imagemagick x11-utils
          openbox procps dbus-daemon at-spi2-core python3-pyatspi)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

build() { # build <dir> [cmake options...]
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja "$@"
    fi
    ninja -C "$dir"
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
run)
    install_missing
    build build
    exec build/quillet
    ;;
test)
    install_missing
    build build
    ctest --test-dir build --output-on-failure -j "$jobs"
    build build-sanitize -DQUILLET_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # Qt and fontconfig keep caches for the life of the process; leak reports there are
    # not ours, so only errors of memory use and undefined behaviour fail the run.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
