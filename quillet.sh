#!/usr/bin/env bash
# Quillet's two commands:
#   ./quillet.sh run    installs what is missing, builds, and starts the program
#   ./quillet.sh test   installs what is missing, builds, and runs the whole test suite
#                       (the normal build, then the same suite under AddressSanitizer and
#                       UndefinedBehaviorSanitizer); then builds a Release and the program
#                       alone, as a packager would, so that neither can break unseen
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"

packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang-format fonts-liberation locales-all xvfb xdotool xclip imagemagick x11-utils
          openbox dpkg-dev file lintian desktop-file-utils appstream libfuse3-dev fuse3
          pkg-config procps dbus-daemon at-spi2-core python3-pyatspi weston xwayland
          qt6-wayland libxcb1-dev pcmanfm-qt libglib2.0-bin mutter x11-xserver-utils orca libxcb-damage0-dev)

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

build() { # build <dir> [cmake options: -DNAME=VALUE...]
    local dir=$1 option configure=0
    shift
    [ -f "$dir/build.ninja" ] || configure=1
    # A directory configured before an option was added here gets it now; otherwise CMake is
    # left to ninja, which re-runs it when a CMakeLists.txt changed.
    for option in "$@"; do
        [[ $option == -D* ]] || continue
        option=${option#-D}
        grep -qx "${option%%=*}:[A-Z]*=${option#*=}" "$dir/CMakeCache.txt" 2>/dev/null ||
            configure=1
    done
    if [ "$configure" -eq 1 ]; then
        cmake -S . -B "$dir" -G Ninja "$@"
    fi
    ninja -C "$dir"
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
run)
    install_missing
    build build -DQUILLET_WERROR=ON
    exec build/quillet
    ;;
test)
    install_missing
    build build -DQUILLET_WERROR=ON
    ctest --test-dir build --output-on-failure -j "$jobs"
    build build-sanitize -DQUILLET_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQUILLET_WERROR=ON
    # Qt and fontconfig keep caches for the life of the process; leak reports there are
    # not ours, so only errors of memory use and undefined behaviour fail the run.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
    # Built, not run: the suite above already ran on the same sources. GCC warns differently
    # at -O3, so Release gets its own build.
    build build-release -DCMAKE_BUILD_TYPE=Release -DQUILLET_WERROR=ON
    # The program alone, as the README builds the package: configuring must not even look
    # for the test frameworks (so CMake finds those two settings unused, which is the point).
    build build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUILLET_WERROR=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
        --no-warn-unused-cli
    if grep -q '^Qt6Test_DIR:' build-package/CMakeCache.txt; then
        echo "BUILD_TESTING=OFF still looked for Qt Test" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
