#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR: exactly the files a desktop needs, each one
# complete and valid (desktop-file-validate, appstreamcli validate, groff), all named by the
# one application id.
# usage: install_test.sh <build dir> <source dir> <application id> <version>
set -euo pipefail
build=$1
source=$2
id=$3
version=$4
sizes=(16 22 24 32 48 64 128 256)

# shellcheck source=tests/install/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log"
root=$work/root/usr

# Exactly these files: nothing missing, and nothing of the build (libraries, tests, the art
# generator) carried along.
expected=(bin/quillet "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
          share/man/man1/quillet.1.gz share/doc/quillet/copyright
          share/doc/quillet/changelog.Debian.gz)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) \
    <(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort) ||
    fail "installed files differ from the list above (< missing, > unexpected)"

# The program runs from where it was installed.
[ -x "$root/bin/quillet" ] || fail "bin/quillet is not executable"
got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/quillet" --version 2>&1) ||
    fail "installed quillet --version failed"
[ "$got" = "quillet $version" ] || fail "installed quillet --version: $got"

# The desktop entry: valid, and the keys that put it in the menu and in "Open with".
desktop=$root/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
for line in "Type=Application" "Name=Quillet" "Exec=quillet %f" "Icon=$id" \
    "Categories=Utility;FileTools;" "MimeType=inode/directory;"; do
    grep -qxF "$line" "$desktop" || fail "$id.desktop lacks the line $line"
done
for key in GenericName Comment Keywords; do
    grep -q "^$key=..*" "$desktop" || fail "$id.desktop has no $key"
done

# The AppStream metainfo: valid (with warnings counted as failures) and about this release.
metainfo=$root/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate"
for text in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "<metadata_license>CC0-1.0</metadata_license>" "<content_rating type=\"oars-1.1\"/>" \
    "<release version=\"$version\" date=\"" "<description>" "<binary>quillet</binary>"; do
    grep -qF "$text" "$metainfo" || fail "metainfo lacks $text"
done
# The screenshot it names is the one committed with the sources.
shot=$(sed -n 's|.*<image[^>]*>\(.*\)</image>.*|\1|p' "$metainfo")
case "$shot" in
*/docs/main_window.png) ;;
*) fail "metainfo screenshot $shot is not docs/main_window.png" ;;
esac
[ "$(identify -format '%m %wx%h' "$source/docs/main_window.png" 2>/dev/null)" = "PNG 640x476" ] ||
    fail "docs/main_window.png is not a 640 x 476 PNG"

# The icons: PNGs of their sizes, the committed art and nothing else.
for size in "${sizes[@]}"; do
    icon=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
        fail "$icon is not a ${size} x ${size} PNG"
    cmp -s "$icon" "$source/assets/icon_$size.png" || fail "$icon is not assets/icon_$size.png"
done

# The manual page: no groff warnings, this version, and every section a reader looks for.
man=$work/quillet.1
gzip -dc "$root/share/man/man1/quillet.1.gz" >"$man" || fail "quillet.1.gz is no gzip file"
warnings=$(groff -man -ww -z "$man" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
grep -q "^\.TH QUILLET 1 .*\"Quillet $version\"" "$man" || fail "quillet.1 is not for $version"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS"; do
    grep -qx "\.SH \"*$section\"*" "$man" || fail "quillet.1 has no section $section"
done
for text in '\-\-help' '\-\-version' 'XDG_STATE_HOME/quillet/'; do
    grep -qF -- "$text" "$man" || fail "quillet.1 does not mention $text"
done

finish_checks install
