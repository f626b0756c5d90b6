#!/usr/bin/env bash
# Sets up, builds and starts the main program, korvo, with any arguments given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh"
exec "${KORVO_BUILD_DIR:-$top/build}/src/korvo" "$@"
