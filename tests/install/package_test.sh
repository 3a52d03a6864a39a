#!/usr/bin/env bash
# dist/make_package.sh makes quillet_<version>-1_<arch>.deb: a hardened build whose
# dependencies come from the libraries it links plus the fonts, lintian finds nothing wrong and
# no hardening missing, the files it would install pass the desktop validators, and apt could
# install it here.
# usage: package_test.sh <build dir> <version>
set -euo pipefail
build=$(realpath "$1")
version=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=tests/install/checks.sh
. "$here/checks.sh"

# The package's own build directory, kept inside this one so that the next run builds only
# what changed. A package left by an earlier run must not pass for this one.
out=$build/package
deb=$out/quillet_${version}-1_$(dpkg --print-architecture).deb
rm -f "$deb"
"$here/../../dist/make_package.sh" "$out" -DQUILLET_WERROR=ON >"$work/make.log" 2>&1 || {
    cat "$work/make.log" >&2
    fail "dist/make_package.sh failed"
    exit 1
}
[ -f "$deb" ] || {
    fail "no $(basename "$deb"); made: $(ls "$out"/*.deb 2>/dev/null)"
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
# The hardening tags are only informational, so they are asked for (-I) and looked for.
lintian -I --suppress-tags initial-upload-closes-no-bugs --fail-on error,warning "$deb" \
    >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log" >&2
    fail "lintian"
}
if grep -q 'hardening-' "$work/lintian.log"; then
    grep 'hardening-' "$work/lintian.log" >&2
    fail "lintian finds hardening missing"
fi

dpkg-deb --extract "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$work"/root/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli validate"
program=$work/root/usr/bin/quillet
file "$program" | grep -q ', stripped' || fail "usr/bin/quillet is not stripped"
# What lintian does not tag: the stack protector's check is linked, and the compiler's
# version notes went with the symbols.
grep -q ' __stack_chk_fail' <<<"$(readelf --dyn-syms --wide "$program")" ||
    fail "usr/bin/quillet has no stack protector"
grep -qF ' .comment ' <<<"$(readelf --section-headers --wide "$program")" &&
    fail "usr/bin/quillet keeps its .comment section"
# The file managers' folder actions are in the package too.
id=$(basename "$work"/root/usr/share/applications/*.desktop .desktop)
for file in "file-manager/actions/$id.desktop" "kio/servicemenus/$id.desktop" \
    "nemo/actions/$id.nemo_action"; do
    [ -f "$work/root/usr/share/$file" ] || fail "the package lacks usr/share/$file"
done

# Every dependency can be had: apt works out the installation without doing it.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "apt-get cannot install $(basename "$deb")"
}

finish_checks package
