#!/bin/sh
# Installs the build into a fresh folder as `cmake --install` does for a user,
# then checks that every desktop file is there and valid: the desktop entry
# (desktop-file-validate), the AppStream metainfo (appstreamcli, offline), the
# icons, the man pages, and that the installed programs start.
#   validate-install.sh <build dir> <scratch dir>
set -eu
build=$1
root=$2
rm -rf "$root"
cmake --install "$build" --prefix "$root/usr" > /dev/null

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

for file in bin/korimo bin/korimo-catalogue share/applications/korimo.desktop \
  share/metainfo/org.korimo.Korimo.metainfo.xml share/man/man1/korimo.1 share/man/man1/korimo-catalogue.1; do
  [ -f "$root/usr/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/korimo.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
done

desktop-file-validate "$root/usr/share/applications/korimo.desktop" || fail "desktop-file-validate"
grep -qx 'Categories=AudioVideo;Audio;Player;Education;' "$root/usr/share/applications/korimo.desktop" \
  || fail "the desktop entry's categories"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.korimo.Korimo.metainfo.xml" || fail "appstreamcli validate"

for page in korimo korimo-catalogue; do
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/$page.1" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done

# The installed programs answer without a display. A sanitized build is not
# judged on Qt's leaks here.
ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/korimo" --version | grep -q '^korimo ' || fail "korimo --version"
ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/korimo-catalogue" --version | grep -q '^korimo-catalogue ' \
  || fail "korimo-catalogue --version"

if [ "$status" -eq 0 ]; then
  echo "1 passed, 0 failed"
  rm -rf "$root"
fi
exit "$status"
