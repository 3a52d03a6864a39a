#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own: the program alone, in Release, with the
# flags dpkg-buildflags gives for a hardened build (fortified functions, stack protector,
# read-only relocations bound at start-up, a position-independent executable), stripped.
# Leaves quillet_<version>-1_<architecture>.deb in the build directory.
# usage: dist/make_package.sh <build dir> [cmake option]...
set -euo pipefail
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 <build dir> [cmake option]..." >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift

# Binding at start-up is the one hardening feature Debian leaves off by default. The flags
# name the source directory (to map it away in the debug information), so they are asked for
# from there.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cd "$source"
flag() { dpkg-buildflags --get "$1"; }
# CMake reads no CPPFLAGS; the preprocessor's flags (_FORTIFY_SOURCE) go with the compiler's.
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    "-DCMAKE_CXX_FLAGS=$(flag CPPFLAGS) $(flag CXXFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(flag LDFLAGS)" "$@"
ninja -C "$build"
cd "$build"
cpack -G DEB
