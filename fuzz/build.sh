#!/usr/bin/env bash
# Sets up (scripts/setup.sh with the build's packages, then with fuzz/packages.txt) and builds the
# libFuzzer targets with clang into build-fuzz/ (KORVO_BUILD_DIR overrides; KORVO_JOBS caps the
# parallel jobs): fuzz_<target> for every reader of outside files, the readers' folders of Korvo's
# library instrumented with AddressSanitizer and UBSan, optimised lightly with line tables only (what a
# fuzzer's stack traces need, and quick to build).
# Extra arguments go to CMake's configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/setup.sh" "$top/fuzz/packages.txt"
build="${KORVO_BUILD_DIR:-$top/build-fuzz}"
export CCACHE_BASEDIR="$top"
export CCACHE_NOHASHDIR=1
jobs="${KORVO_JOBS:-$(nproc)}"
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -G Ninja -DKORVO_FUZZ=ON -DKORVO_ASSERTS=ON \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" "$@" >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets
