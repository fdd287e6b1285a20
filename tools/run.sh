#!/usr/bin/env bash
# Sets everything up, builds, creates the sample catalogue under ./data when
# there is none, and starts korimo in the current directory.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh"
build_dir=${KORIMO_BUILD_DIR:-$root/build}
if [ ! -e data/korimo_data.json ]; then
  "$build_dir/tools/korimo-sample-catalogue" data
fi
if [ -z "${PULSE_SERVER:-}" ] && command -v pulseaudio > /dev/null && ! pulseaudio --check 2> /dev/null; then
  pulseaudio --start --exit-idle-time=-1 2> /dev/null || true
fi
exec "$build_dir/app/korimo" "$@"
