#!/usr/bin/env bash
# Installs the build into a scratch root and checks what lands there: exactly the program's
# files, a desktop entry whose program and icon are installed beside it, software-centre data
# that names them, and the version of the build in the release notes, changelog and manual.
# Usage: installed_files_test.sh BUILD_DIR VERSION
set -euo pipefail
build_dir=$1
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >/dev/null

expected="usr/bin/vantrel
usr/share/applications/io.github.vantrel.vantrel.desktop
usr/share/doc/vantrel/changelog.gz
usr/share/doc/vantrel/copyright
usr/share/icons/hicolor/128x128/apps/io.github.vantrel.vantrel.png
usr/share/icons/hicolor/16x16/apps/io.github.vantrel.vantrel.png
usr/share/icons/hicolor/24x24/apps/io.github.vantrel.vantrel.png
usr/share/icons/hicolor/256x256/apps/io.github.vantrel.vantrel.png
usr/share/icons/hicolor/32x32/apps/io.github.vantrel.vantrel.png
usr/share/icons/hicolor/48x48/apps/io.github.vantrel.vantrel.png
usr/share/icons/hicolor/64x64/apps/io.github.vantrel.vantrel.png
usr/share/icons/hicolor/scalable/apps/io.github.vantrel.vantrel.svg
usr/share/man/man1/vantrel.1.gz
usr/share/metainfo/io.github.vantrel.vantrel.metainfo.xml"
installed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$installed") || true)"
[ -x "$root/usr/bin/vantrel" ] || fail "usr/bin/vantrel is not executable"

# The menus start the entry's Exec and show its Icon from the hicolor theme.
entry="$root/usr/share/applications/io.github.vantrel.vantrel.desktop"
key() { sed -n "s/^$1=//p" "$entry"; }
[ -x "$root/usr/bin/$(key Exec)" ] || fail "Exec=$(key Exec) is not an installed program"
# Desktops look the icon up by the application id, at each size they draw it.
[ "$(key Icon)" = io.github.vantrel.vantrel ] || fail "Icon=$(key Icon) is not the application id"
for size in 16 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$(key Icon).png"
  [ -f "$icon" ] || fail "Icon=$(key Icon) has no ${size}x${size} hicolor icon"
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size x $size PNG"
done
scalable="$root/usr/share/icons/hicolor/scalable/apps/$(key Icon).svg"
file "$scalable" | grep -q "SVG Scalable Vector Graphics image" || fail "$scalable is not an SVG image"
# The launcher shows feedback until the window maps, and the program ends it.
[ "$(key StartupNotify)" = true ] || fail "the entry does not ask for startup notification"
[[ ";$(key Categories)" == *";Graphics;"* ]] || fail "the entry is not in the Graphics menu"
# X11 shells match a window to its entry by the window class, which Qt takes from the
# program's file name.
[ "$(key StartupWMClass)" = "$(key Exec)" ] || fail "StartupWMClass is not the program's name"

# Software centres find the entry and the program through the metainfo.
metainfo="$root/usr/share/metainfo/io.github.vantrel.vantrel.metainfo.xml"
grep -q '<id>io.github.vantrel.vantrel</id>' "$metainfo" || fail "the metainfo id is not its file name"
grep -q '<launchable type="desktop-id">io.github.vantrel.vantrel.desktop</launchable>' "$metainfo" \
  || fail "the metainfo does not launch the installed desktop entry"
grep -q '<binary>vantrel</binary>' "$metainfo" || fail "the metainfo does not provide usr/bin/vantrel"
grep -q "<icon type=\"stock\">$(key Icon)</icon>" "$metainfo" || fail "the metainfo does not name the entry's icon"

newest_release=$(grep -o -m 1 '<release version="[^"]*"' "$metainfo" | cut -d '"' -f 2)
[ "$newest_release" = "$version" ] || fail "newest metainfo release is $newest_release, the build is $version"
changelog_top=$(gzip -dc "$root/usr/share/doc/vantrel/changelog.gz" | head -n 1)
[[ "$changelog_top" == "vantrel ($version) "* ]] || fail "changelog starts with '$changelog_top', the build is $version"
gzip -dc "$root/usr/share/man/man1/vantrel.1.gz" | grep -q "^\.TH VANTREL 1 .* \"Vantrel $version\"" \
  || fail "the manual page does not give version $version"
echo "installed: $(echo "$expected" | wc -l) files, entry, icons, metainfo and version $version agree"
