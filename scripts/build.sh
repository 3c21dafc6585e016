#!/usr/bin/env bash
# Configures and builds the whole suite into build/ (or $BUILD_DIR).
#   --sanitize  builds into build-sanitize/ instead (or $SANITIZE_BUILD_DIR),
#               every object instrumented with AddressSanitizer and
#               UndefinedBehaviorSanitizer, unoptimised and with assertions
#               on (it compiles about four times faster than an optimised
#               instrumented build, and the tests still run in minutes).
#   --release   builds the programs and their libraries as a user's Release
#               build would (no tests, no benchmarks) into build-release/
#               (or $RELEASE_BUILD_DIR), warnings as errors as everywhere.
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
elif [ "${1:-}" = --release ]; then
  shift
  build="${RELEASE_BUILD_DIR:-$root/build-release}"
  type=Release
  options=(-DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCHMARKS=OFF)
fi
jobs="${JOBS:-$(nproc)}"
# Warnings are errors in the project's own builds.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DSUITE_WERROR=ON "${options[@]}" >/dev/null
cmake --build "$build" -j "$jobs" "$@"
