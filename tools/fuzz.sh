#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# into build-fuzz, writes their seed corpora into build-fuzz/corpus/<target>,
# then fuzzes the four targets side by side, each for the given number of
# seconds. Exits non-zero on any finding (crash, broken invariant, sanitizer
# report, leak, timeout, memory limit); the failing input is left in
# build-fuzz/findings/<target>/ and the log in build-fuzz/fuzz-logs/<target>.log.
#   bash tools/fuzz.sh [seconds per target, default 60]
#   KORIMO_FUZZ_BUILD_DIR  build directory (default: build-fuzz)
# A finding becomes a regression case by copying its input, under a name that
# says what it is, to tests/fuzz/regressions/<target>/.
set -euo pipefail
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: bash tools/fuzz.sh [seconds per target]" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KORIMO_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=(fuzz_wavfile fuzz_sounddecoder fuzz_catalogue fuzz_track fuzz_picture)

# Longest input per target: a header with room for an extension and samples, a
# short recording in any format libsndfile reads, a
# catalogue of a few hundred species or with texts past the bound on what is
# shown (20 000 characters, up to four bytes each), a buffer of a few thousand
# samples, a small picture or a header that lies.
declare -A max_len=([fuzz_wavfile]=16384 [fuzz_sounddecoder]=32768 [fuzz_catalogue]=262144 [fuzz_track]=8192 [fuzz_picture]=16384)
# Qt 5.15's JSON parser drops the earlier value of a repeated key without
# freeing it when that value is a non-empty array or object. Mutated catalogues
# repeat keys all the time, and a leak check after each of those inputs would
# slow the catalogue target twenty-fold for a fault that is not korimo's
# (tests/fuzz/regressions/fuzz_catalogue/ keeps one such input). The catalogue
# service holds everything by value, so it is fuzzed without leak detection.
declare -A leaks=([fuzz_wavfile]=1 [fuzz_sounddecoder]=1 [fuzz_catalogue]=0 [fuzz_track]=1 [fuzz_picture]=1)
# The picture target decodes what its reader accepts within limits of a few
# MiB: any one allocation of 64 MiB is a decoder taking more than the header
# was judged to announce.
declare -A extra=([fuzz_picture]=-malloc_limit_mb=64)

build_jobs=$(nproc)
if [ "$build_jobs" -gt 6 ]; then
  build_jobs=6
fi

echo "== building the fuzz targets into $build_dir"
mkdir -p "$build_dir"
# Warnings are not errors here: this build is for findings, and clang warns
# about things the ordinary gcc build does not.
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORIMO_FUZZERS=ON \
  -DKORIMO_SANITIZE=address,undefined \
  -DKORIMO_WERROR=OFF \
  -DKORIMO_BENCHMARKS=OFF > "$build_dir/configure.log" 2>&1 \
  || { cat "$build_dir/configure.log" >&2; exit 1; }
cmake --build "$build_dir" -j "$build_jobs" --target korimo-fuzz-seeds "${targets[@]}"

echo "== seed corpora"
corpus_root=$build_dir/corpus
"$build_dir/tests/fuzz/korimo-fuzz-seeds" "$corpus_root"

asan_options="abort_on_error=1:detect_stack_use_after_return=0:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks of the libraries the targets drive, not of korimo (tests/fuzz/lsan.supp).
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

echo "== fuzzing each target for $seconds s"
mkdir -p "$build_dir/fuzz-logs"
declare -A pids
for target in "${targets[@]}"; do
  findings=$build_dir/findings/$target
  mkdir -p "$findings"
  args=(
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
    -max_len="${max_len[$target]}" -detect_leaks="${leaks[$target]}" -print_final_stats=1
    -artifact_prefix="$findings/"
  )
  if [ -n "${extra[$target]:-}" ]; then
    args+=("${extra[$target]}")
  fi
  if [ -f "$corpus_root/$target.dict" ]; then
    args+=(-dict="$corpus_root/$target.dict")
  fi
  # New inputs go to the first directory; the committed regressions are read only.
  dirs=("$corpus_root/$target")
  regressions=$root/tests/fuzz/regressions/$target
  if [ -d "$regressions" ]; then
    dirs+=("$regressions")
  fi
  ASAN_OPTIONS="$asan_options:detect_leaks=${leaks[$target]}" \
    "$build_dir/tests/fuzz/$target" "${args[@]}" "${dirs[@]}" \
    > "$build_dir/fuzz-logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
declare -A status
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    status[$target]=clean
  else
    status[$target]=FAILED
    failed=1
  fi
done

echo "== summary ($seconds s per target)"
printf '%-16s %-7s %10s %8s %8s %8s\n' target result runs cov ft corpus
for target in "${targets[@]}"; do
  log=$build_dir/fuzz-logs/$target.log
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(grep -oE 'cov: [0-9]+' <<< "$last" | grep -oE '[0-9]+' || true)
  ft=$(grep -oE 'ft: [0-9]+' <<< "$last" | grep -oE '[0-9]+' || true)
  corpus=$(grep -oE 'corp: [0-9]+' <<< "$last" | grep -oE '[0-9]+' || true)
  printf '%-16s %-7s %10s %8s %8s %8s\n' "$target" "${status[$target]}" \
    "${runs:--}" "${cov:--}" "${ft:--}" "${corpus:--}"
done

if [ "$failed" -ne 0 ]; then
  for target in "${targets[@]}"; do
    if [ "${status[$target]}" = FAILED ]; then
      echo
      echo "== $target: last lines of $build_dir/fuzz-logs/$target.log"
      tail -n 60 "$build_dir/fuzz-logs/$target.log"
      echo "inputs: $(ls "$build_dir/findings/$target" 2>/dev/null | tr '\n' ' ')"
    fi
  done
  exit 1
fi
