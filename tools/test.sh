#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite through CTest.
# Extra arguments go to ctest (for instance -L threads).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh"
build_dir=${KORIMO_BUILD_DIR:-$root/build}
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" "$@"
