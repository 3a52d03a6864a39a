#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR: exactly the files a desktop needs, each one
# complete and valid (desktop-file-validate, appstreamcli validate, groff), all named by the
# one application id; file managers offer it on a folder and still open folders themselves.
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
          share/doc/quillet/changelog.Debian.gz "share/file-manager/actions/$id.desktop"
          "share/kio/servicemenus/$id.desktop" "share/nemo/actions/$id.nemo_action")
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

# The desktop entry: valid, and the keys that put it in the menu; a folder given to it (a
# file manager's "Open with other application") is where it starts.
desktop=$root/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
for line in "Type=Application" "Name=Quillet" "Exec=quillet %f" "Icon=$id" \
    "Categories=Utility;FileTools;"; do
    grep -qxF "$line" "$desktop" || fail "$id.desktop lacks the line $line"
done
for key in GenericName Comment Keywords; do
    grep -q "^$key=..*" "$desktop" || fail "$id.desktop has no $key"
done
# A MIME type in the application's entry offers it as an opener of that type, and where no
# default is set the first one listed opens it: declaring folders made Quillet the folder opener.
grep -q '^MimeType=' "$desktop" && fail "$id.desktop declares $(grep '^MimeType=' "$desktop")"

# Where no default is set (no mimeapps.list anywhere), GLib still names the installed file
# manager for folders, with Quillet's entries searched first as the worst case. GLib passes
# over an entry whose program is not on PATH, so the installed one is.
opener=$(command -v pcmanfm-qt) ||
    fail "no file manager to compare with (./quillet.sh test installs pcmanfm-qt)"
if [ -n "$opener" ]; then
    update-desktop-database "$root/share/applications"
    mkdir -p "$work/home" "$work/config"
    answer=$(env -i PATH="$root/bin:$PATH" LC_ALL=C.UTF-8 HOME="$work/home" \
        XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/config" \
        XDG_CONFIG_DIRS="$work/config" XDG_DATA_DIRS="$root/share:/usr/share" \
        gio mime inode/directory 2>&1) || true
    default=${answer%%$'\n'*}
    [[ $default == *": pcmanfm-qt.desktop" ]] || fail "folders open with: $default"
fi

# The folder action of each file manager: Quillet on the one folder chosen, with its name and
# icon. Each file is read as its file manager reads it, as a key file (GLib's reader, which
# refuses what a file manager would not parse). The commands are what each substitutes: %f
# the path (FileManager-Actions and KDE), %F the path list of a single selection, quoted
# (Nemo).
label="Rename files with Quillet"
fma=file-manager/actions/$id.desktop
kio=kio/servicemenus/$id.desktop
nemo=nemo/actions/$id.nemo_action
while IFS='|' read -r file group key value; do
    got=$(/usr/bin/python3 -c '
import sys
from gi.repository import GLib
keys = GLib.KeyFile()
keys.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
print(keys.get_value(sys.argv[2], sys.argv[3]))' "$root/share/$file" "$group" "$key" 2>&1) ||
        got="(none: ${got##*: })"
    [ "$got" = "$value" ] || fail "$file [$group] $key is $got, not $value"
done <<EOF
$fma|Desktop Entry|Type|Action
$fma|Desktop Entry|Name|$label
$fma|Desktop Entry|Icon|$id
$fma|Desktop Entry|Profiles|folder;
$fma|X-Action-Profile folder|MimeTypes|inode/directory;
$fma|X-Action-Profile folder|SelectionCount|=1
$fma|X-Action-Profile folder|Exec|quillet %f
$kio|Desktop Entry|Type|Service
$kio|Desktop Entry|MimeType|inode/directory;
$kio|Desktop Entry|X-KDE-ServiceTypes|KonqPopupMenu/Plugin
$kio|Desktop Entry|X-KDE-MaxNumberOfUrls|1
$kio|Desktop Entry|Actions|renameWithQuillet;
$kio|Desktop Action renameWithQuillet|Name|$label
$kio|Desktop Action renameWithQuillet|Icon|$id
$kio|Desktop Action renameWithQuillet|Exec|quillet %f
$nemo|Nemo Action|Name|$label
$nemo|Nemo Action|Icon-Name|$id
$nemo|Nemo Action|Exec|quillet %F
$nemo|Nemo Action|Selection|s
$nemo|Nemo Action|Extensions|dir;
$nemo|Nemo Action|Quote|double
$nemo|Nemo Action|Dependencies|quillet;
EOF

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

# The manual's keys are the README's: every key the README's list names in bold is in the
# manual's KEYS section too, and the manual says what the README says of a drop.
keys=$(sed -n '/^\.SH KEYS/,/^\.SH [^K]/p' "$man")
mapfile -t readme_keys < <(sed -n '/^Keys:$/,/^Drag and drop:/p' "$source/README.md" |
    grep -o '\*\*[^*]*\*\*' | tr -d '*' | sort -u)
[ "${#readme_keys[@]}" -ge 8 ] || fail "the README's key list names only: ${readme_keys[*]}"
for key in "${readme_keys[@]}"; do
    grep -qF -- "$key" <<<"$keys" || fail "quillet.1's KEYS section does not name $key"
done
grep -qF 'Drag and drop' <<<"$keys" || fail "quillet.1's KEYS section says nothing of a drop"

finish_checks install
