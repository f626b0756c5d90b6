#!/usr/bin/env bash
# Installs what is missing (scripts/setup.sh), then configures and builds the tree into build/ with Ninja
# (KORVO_JOBS caps the parallel jobs; all cores by default).
# Extra arguments go to CMake's configure step (for example -DKORVO_SANITIZE=ON).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
build="${KORVO_BUILD_DIR:-$top/build}"
export CCACHE_BASEDIR="$top"
export CCACHE_NOHASHDIR=1
jobs="${KORVO_JOBS:-$(nproc)}"
cmake -S "$top" -B "$build" -G Ninja -DKORVO_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "$jobs"
