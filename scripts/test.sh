#!/usr/bin/env bash
# Sets up, builds with asserts kept on, checks the folder layering of the includes (scripts/check_layers.py)
# and that the sources with assert() compile with asserts off (scripts/check_release_warnings.py),
# and runs the whole test suite. Every test program runs with HOME and the XDG folders in a temporary folder
# of its own; GUI tests get a virtual display from Xvfb started here. Each program runs as a few shards in
# shuffled order (cmake/TestPrograms.cmake); every failed case is listed at the end with its program, shard
# and seed (scripts/test_failures.py), and each shard's GoogleTest report lies in <build>/test-reports/.
# With --sanitize it builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and
# runs the suite there. Other arguments go to CMake's configure step. Exits non-zero when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
configure=()
sanitize=0
for argument in "$@"; do
    if [[ "$argument" == --sanitize ]]; then
        sanitize=1
    else
        configure+=("$argument")
    fi
done
if ((sanitize)); then
    export KORVO_BUILD_DIR="${KORVO_BUILD_DIR:-$top/build-sanitize}"
    configure+=(-DKORVO_SANITIZE=ON)
    # Undefined behaviour ends the program (-fno-sanitize-recover); show where it happened.
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
    # The image generator runs during the build: system libraries' own leaks must not stop it.
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/scripts/lsan_suppressions.txt}"
fi
# CI reads no debug info (a failed lock order's call stack comes from the symbol table): it builds without
# it, which saves compile and link time; a developer's build keeps it.
debug_info=ON
if [[ "${CI:-}" == true ]]; then debug_info=OFF; fi
bash "$top/scripts/build.sh" -DKORVO_ASSERTS=ON "-DKORVO_DEBUG_INFO=$debug_info" "${configure[@]}"
/usr/bin/python3 "$top/scripts/check_layers.py"
build="${KORVO_BUILD_DIR:-$top/build}"
# scripts/run.sh builds with asserts off: the sources that use assert() must compile that way too.
/usr/bin/python3 "$top/scripts/check_release_warnings.py" "$build" "${KORVO_JOBS:-$(nproc)}"

if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
    # Xvfb picks a free display number itself and writes it once it takes connections (-displayfd). A
    # number picked here could be another run's server (this one then fails to start, unnoticed): its
    # run would end it under this run's GUI tests, whose X connections are then refused.
    # -noreset: by default the server resets whenever its last client leaves, and a connection opened
    # during that reset is refused, so a test that opens its display just as another program closes its
    # own would find no display.
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$display_file"' EXIT
    # The number and its newline come when the server is ready (at most 30 s).
    for _ in $(seq 300); do
        [[ $(wc -l <"$display_file") -gt 0 ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    number=$(tr -dc '0-9' <"$display_file")
    if [[ -z "$number" ]]; then
        echo "test.sh: Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$number"
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The shuffled order is the same on every run unless asked otherwise (GTEST_RANDOM_SEED=0 takes a new
# seed each run), so a run that passes here passes in CI; try other seeds before landing.
export GTEST_RANDOM_SEED="${GTEST_RANDOM_SEED:-1}"

cd "$build"
rm -rf test-reports
mkdir -p test-reports
status=0
ctest --output-on-failure -j "${KORVO_JOBS:-$(nproc)}" || status=$?
/usr/bin/python3 "$top/scripts/test_failures.py" "$build" || status=1
exit "$status"
