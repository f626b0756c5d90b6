#!/usr/bin/env bash
# Makes the shipped category Feps of the built-in sound library (resources/Resources/"Sound Palettes" and
# "Loops"): installs fluidsynth and the General MIDI soundfont when missing, builds the generator with
# the tree and runs it at low priority. The fep's analysis uses at most three workers.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v fluidsynth >/dev/null || [[ ! -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ]]; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends fluidsynth fluid-soundfont-gm
fi
build="${KORVO_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${KORVO_JOBS:-3}" --target make_sound_library
exec nice "$build/generate/sound_library/make_sound_library" "$top/resources/Resources"
