#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# Exits non-zero when any step or any test fails.
#   --sanitize  builds into build-sanitize/ (see scripts/build.sh) and runs
#               every test there under AddressSanitizer and
#               UndefinedBehaviorSanitizer: a memory error, a leak or
#               undefined behaviour aborts the program, failing its test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
build_options=()
case "${1:-}" in
  "") ;;
  --sanitize)
    build="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
    build_options=(--sanitize)
    # Leaks inside the system's own libraries (fontconfig, Qt's plugins)
    # are theirs, not ours: the suppressions name those libraries only.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
    ;;
  *) echo "usage: bash scripts/test.sh [--sanitize]" >&2; exit 2 ;;
esac
bash "$root/bootstrap.sh"
bash "$root/scripts/build.sh" "${build_options[@]}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
