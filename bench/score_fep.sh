#!/usr/bin/env bash
# The scored fep benchmark from one command: installs what it needs beyond the build's packages
# (bench/packages.txt), then runs bench/score_fep.py with the arguments given (see its head).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" "$top/bench/packages.txt"
exec /usr/bin/python3 "$top/bench/score_fep.py" "$@"
