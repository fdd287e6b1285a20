#!/usr/bin/env bash
# Configures and builds korimo into a build directory.
#   KORIMO_BUILD_DIR  build directory (default: build)
#   KORIMO_SANITIZE   sanitizers, e.g. address,undefined or thread (default: none)
#   KORIMO_WERROR     OFF to let warnings pass (default: ON, as in CI)
#   KORIMO_BUILD_TYPE CMake build type (default: RelWithDebInfo)
#   KORIMO_BENCHMARKS OFF to leave out the benchmark program (default: ON)
#   KORIMO_ONLY_LABEL build only the test programs of the CTest tests with this
#                     label (default: build everything)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KORIMO_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build_dir" \
  -DCMAKE_BUILD_TYPE="${KORIMO_BUILD_TYPE:-RelWithDebInfo}" \
  -DKORIMO_SANITIZE="${KORIMO_SANITIZE:-}" \
  -DKORIMO_WERROR="${KORIMO_WERROR:-ON}" \
  -DKORIMO_BENCHMARKS="${KORIMO_BENCHMARKS:-ON}" > /dev/null
targets=()
if [ -n "${KORIMO_ONLY_LABEL:-}" ]; then
  # Test names are their programs' target names.
  mapfile -t targets < <(cd "$build_dir" && ctest -N -L "$KORIMO_ONLY_LABEL" \
    | sed -n 's/^ *Test *#[0-9]*: \(tst_[A-Za-z0-9_]*\)$/\1/p')
  targets=(--target "${targets[@]}")
fi
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
