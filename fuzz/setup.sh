#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages a fuzzing build needs beside the ordinary ones
# (scripts/setup.sh): clang and its run-time libraries, which hold libFuzzer and the sanitizers.
# Does nothing (and needs no network) when they are present.
set -euo pipefail
wanted=(clang-14 libclang-rt-14-dev)
missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
    echo "fuzz setup: clang and libFuzzer present"
    exit 0
fi
echo "fuzz setup: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
