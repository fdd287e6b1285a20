#!/usr/bin/env bash
# Builds the Debian package from debian/ and checks it as a user would meet it:
# lintian reports no error, the package installs with apt, the command of its
# desktop entry starts korimo on a private Xvfb display with the sample
# catalogue's six families, and the package is removed again.
#   bash tools/package.sh
#   KORIMO_PACKAGE_DIR  where the package is built (default: build-package)
#   KORIMO_BUILD_DIR    the normal build, for the screenshot judge (default: build)
#   CMAKE_BUILD_PARALLEL_LEVEL  build jobs (default: all cores)
#   KORIMO_PACKAGE_DISPLAY      X display to start Xvfb on, e.g. :62 (default: a free one)
# The package is built from the work tree's files (tracked and new, not the
# ignored ones), copied away, so no build tree of the checkout is reused.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${KORIMO_PACKAGE_DIR:-$root/build-package}
build_dir=${KORIMO_BUILD_DIR:-$root/build}
bash "$root/tools/setup.sh" packaging

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
if dpkg-query -W -f='${Status}' korimo 2>/dev/null | grep -q 'install ok installed'; then
  echo "korimo is installed on this machine already; this check installs and removes it, so it stops here" >&2
  exit 1
fi

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
source_dir="$work/korimo-$version"
rm -rf "$work"
mkdir -p "$source_dir"
(cd "$root" && git ls-files -z -c -o --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$source_dir"

echo "== dpkg-buildpackage (log: $work/build.log)"
start=$SECONDS
if ! (cd "$source_dir" && DEB_BUILD_OPTIONS="parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" dpkg-buildpackage -us -uc -b) > "$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log" >&2
  echo "dpkg-buildpackage failed; the whole log is $work/build.log" >&2
  exit 1
fi
deb="$work/korimo_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
echo "built $(basename "$deb") in $((SECONDS - start)) s"
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$work/build.log" || true

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" "$work"/korimo_*.changes | tee "$work/lintian.log"

echo "== installing with apt"
shot="$work/installed.png"
x_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$x_pid" ] && kill "$x_pid" 2>/dev/null || true
  if dpkg-query -W -f='${Status}' korimo 2>/dev/null | grep -q 'install ok installed'; then
    echo "== removing the package"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq korimo > /dev/null
  fi
}
trap cleanup EXIT
# A time limit or an interrupt still takes the package away again.
trap 'exit 143' TERM
trap 'exit 130' INT
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$deb" > "$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; exit 1; }

desktop=/usr/share/applications/korimo.desktop
command=$(sed -n 's/^Exec=//p' "$desktop")
echo "the desktop entry runs: $command"
[ -f /usr/share/korimo/data/korimo_data.json ] || { echo "no sample catalogue in /usr/share/korimo/data" >&2; exit 1; }

echo "== starting it under Xvfb"
if [ -n "${KORIMO_PACKAGE_DISPLAY:-}" ]; then
  display=$KORIMO_PACKAGE_DISPLAY
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  x_pid=$!
else
  # Xvfb picks a free display itself and writes its number on fd 3.
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  x_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  display=":$(cat "$work/display")"
fi
for _ in $(seq 100); do
  xdpyinfo -display "$display" > /dev/null 2>&1 && break
  sleep 0.1
done
runtime="$work/runtime"
mkdir -p "$runtime" && chmod 700 "$runtime"
# The desktop entry's command, in a home folder of its own, as a desktop
# would start it; no %-codes are used in it. No session bus, on purpose: D-Bus
# would otherwise launch one where dbus-x11 is installed, and leave it running.
read -r -a argv <<< "$command"
(cd "$work" && DISPLAY=$display XDG_RUNTIME_DIR=$runtime HOME=$work DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/no-bus \
  exec "${argv[@]}") > "$work/korimo.log" 2>&1 &
program_pid=$!

cmake --build "$build_dir" --target korimo-family-buttons > /dev/null 2>&1 \
  || { bash "$root/tools/build.sh" > /dev/null && cmake --build "$build_dir" --target korimo-family-buttons > /dev/null; }
judge="$build_dir/tests/acceptance/korimo-family-buttons"

buttons=
for _ in $(seq 60); do
  sleep 0.5
  kill -0 "$program_pid" 2>/dev/null || { cat "$work/korimo.log" >&2; echo "korimo ended at start" >&2; exit 1; }
  DISPLAY=$display import -window root "$shot" 2> /dev/null || continue
  buttons=$("$judge" "$shot")
  [ "$buttons" = "6 1" ] && break
done
echo "family buttons on screen (all, checked): $buttons; screenshot $shot"
if [ "$buttons" != "6 1" ]; then
  echo "the installed korimo does not show the six sample families" >&2
  exit 1
fi
echo "package check passed: $(basename "$deb")"
