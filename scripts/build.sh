#!/usr/bin/env bash
# Configures and builds the whole suite into build/ (or $BUILD_DIR).
#   --sanitize  builds into build-sanitize/ instead (or $SANITIZE_BUILD_DIR),
#               every object instrumented with AddressSanitizer and
#               UndefinedBehaviorSanitizer, unoptimised and with assertions
#               on (it compiles about four times faster than an optimised
#               instrumented build, and the tests still run in minutes).
# Other arguments go to `cmake --build` (e.g. --target velmora-cli).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
type=RelWithDebInfo
options=()
if [ "${1:-}" = --sanitize ]; then
  shift
  build="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
  # The benchmarks measure speed; an instrumented build has nothing to add.
  type=Debug
  options=(-DSUITE_SANITIZE=ON -DSUITE_BUILD_BENCHMARKS=OFF)
fi
jobs="${JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
cmake --build "$build" -j "$jobs" "$@"
