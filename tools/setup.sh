#!/usr/bin/env bash
# Installs what korimo needs to build, run and be tested on Debian 12.
# Packages are installed only when missing, through sudo when not run as root.
#   bash tools/setup.sh            what the build, the program and the suite need
#   bash tools/setup.sh packaging  that, and what building the Debian package needs
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qtbase5-dev qtmultimedia5-dev qtdeclarative5-dev qtquickcontrols2-5-dev
  libqcustomplot-dev libfftw3-dev libbenchmark-dev libpng-dev libsndfile1-dev
  # run time: QML modules, media backend and sound server
  qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
  qml-module-qtquick-window2 qml-module-qtquick-templates2
  libqt5multimedia5-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-pulseaudio pulseaudio
  # Qt's French texts for its file dialog
  qttranslations5-l10n
  # OpenGL for the menu's view on a real display
  libgl1-mesa-dri
  # sample catalogue
  tuxpaint-stamps-default sox libsox-fmt-all
  # picture formats the suite checks are refused or weighed before decoding
  libqt5svg5 qt5-image-formats-plugins
  # headless display, screenshots and input for the tests
  xvfb xauth x11-utils imagemagick xdotool libx11-dev
  # a screen reader's view: the accessibility bus and an AT-SPI client
  at-spi2-core dbus python3-pyatspi
  # fuzzing
  clang libclang-rt-14-dev
  # the installed desktop files' validators and the man page check
  desktop-file-utils appstream man-db
)
if [ "${1:-}" = packaging ]; then
  packages+=(build-essential debhelper devscripts dpkg-dev fakeroot lintian)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
