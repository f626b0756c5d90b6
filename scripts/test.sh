#!/usr/bin/env bash
# Sets up, builds with asserts kept on, checks the folder layering of the includes (scripts/check_layers.py)
# and that the sources with assert() compile with asserts off (scripts/check_release_warnings.py),
# and runs the whole test suite. Every test program runs with HOME and the XDG folders in a temporary folder
# of its own; GUI tests get a virtual display from Xvfb started here. Exits non-zero when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh" -DKORVO_ASSERTS=ON "$@"
/usr/bin/python3 "$top/scripts/check_layers.py"
build="${KORVO_BUILD_DIR:-$top/build}"
# scripts/run.sh builds with asserts off: the sources that use assert() must compile that way too.
/usr/bin/python3 "$top/scripts/check_release_warnings.py" "$build" "${KORVO_JOBS:-$(nproc)}"

if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
    display=":$((90 + RANDOM % 400))"
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    # The tests start once the display takes connections (at most 5 s); a GUI test run earlier fails.
    for _ in $(seq 50); do
        [[ -S "/tmp/.X11-unix/X${display#:}" ]] && break
        sleep 0.1
    done
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

cd "$build"
ctest --output-on-failure -j "${KORVO_JOBS:-$(nproc)}" --timeout 600
