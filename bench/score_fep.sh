#!/usr/bin/env bash
# The scored fep benchmark from one command: installs what it needs beyond the build's packages
# (bench/packages.txt), then runs bench/score_fep.py with the arguments given (see its head).
# Without --build it first builds fep_render_bench as the program ships (no assertions, the test
# build's checks cost the fep about a tenth of its CPU) into build-bench/ and scores that.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/setup.sh" "$top/bench/packages.txt"
for arg in "$@"; do
    if [[ "$arg" == --build || "$arg" == --build=* ]]; then
        exec /usr/bin/python3 "$top/bench/score_fep.py" "$@"
    fi
done
build="$top/build-bench"
export CCACHE_BASEDIR="$top"
export CCACHE_NOHASHDIR=1
cmake -S "$top" -B "$build" -G Ninja -DKORVO_ASSERTS=OFF -DKORVO_DEBUG_INFO=OFF >/dev/null
cmake --build "$build" -j "${KORVO_JOBS:-$(nproc)}" --target fep_render_bench
exec /usr/bin/python3 "$top/bench/score_fep.py" --build "$build" "$@"
