#!/usr/bin/env bash
# `cpack -G DEB` makes quillet_<version>-1_<arch>.deb: its dependencies come from the
# libraries it links plus the fonts, lintian finds nothing wrong, the files it would install
# pass the desktop validators, and apt could install it here.
# usage: package_test.sh <build dir> <version>
set -euo pipefail
build=$(realpath "$1")
version=$2

# shellcheck source=tests/install/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
    exit 1
}
deb=$work/out/quillet_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || {
    fail "no $(basename "$deb"); made: $(ls "$work/out")"
    exit 1
}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quillet ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
# dpkg-shlibdeps names the Qt libraries; the fonts are ours to name.
depends=$(field Depends)
for package in fonts-liberation libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || fail "no long description"

# The one warning left is for uploads to Debian's archive, which close a bug asking for the
# package; a package built here closes none.
lintian --suppress-tags initial-upload-closes-no-bugs --fail-on error,warning "$deb" ||
    fail "lintian"

dpkg-deb --extract "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$work"/root/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli validate"
file "$work/root/usr/bin/quillet" | grep -q ', stripped' || fail "usr/bin/quillet is not stripped"

# Every dependency can be had: apt works out the installation without doing it.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "apt-get cannot install $(basename "$deb")"
}

finish_checks package
