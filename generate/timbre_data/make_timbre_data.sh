#!/usr/bin/env bash
# Makes resources/Resources/idat, the shipped timbre training data: installs fluidsynth and the General
# MIDI soundfont when missing, builds the generator with the tree and runs it at low priority.
# With --held-out it writes the recognition tests' renders (tests/recognition/data/) instead; with
# --evaluate it feps untaught notes of every taught type with recognition against the shipped data and
# prints where they land. The fep's analysis uses at most three workers; a full run takes several minutes.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v fluidsynth >/dev/null || [[ ! -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ]]; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends fluidsynth fluid-soundfont-gm
fi
build="${KORVO_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${KORVO_JOBS:-3}" --target make_timbre_data
if [[ "${1:-}" == "--held-out" ]]; then
    exec nice "$build/generate/timbre_data/make_timbre_data" --held-out "$top/tests/recognition/data"
fi
if [[ "${1:-}" == "--evaluate" ]]; then
    exec nice "$build/generate/timbre_data/make_timbre_data" --evaluate "$top/resources/Resources/idat"
fi
exec nice "$build/generate/timbre_data/make_timbre_data" "$top/resources/Resources/idat"
