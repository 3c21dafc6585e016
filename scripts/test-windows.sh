#!/usr/bin/env bash
# Cross-builds the core libraries, the command-line programs and the core
# tests for 64-bit Windows with Debian's mingw-w64 into build-windows/ (or
# $WINDOWS_BUILD_DIR), and runs the tests under Wine in a new, empty Wine
# prefix that is removed afterwards. GoogleTest is built from Debian's
# googletest source package as part of the build. Exits non-zero when any
# step or any test fails. Arguments go to ctest (e.g. -R tarnique).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WINDOWS_BUILD_DIR:-$root/build-windows}"
bash "$root/bootstrap.sh" --windows

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Test cases are listed when ctest runs, not while building; Wine runs the
# programs through scripts/wine-run.sh, which makes again a run Wine failed
# to start.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_WERROR=ON \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="bash;$root/scripts/wine-run.sh" \
      -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
      -DSUITE_GTEST_SOURCE_DIR=/usr/src/googletest \
      -DSUITE_BUILD_GUI=OFF -DSUITE_BUILD_BENCHMARKS=OFF -DSUITE_BUILD_FUZZERS=OFF \
      "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

prefix="$(mktemp -d)"
cleanup() {
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
# One wine server for the whole run: by default it quits a few seconds after
# its last program, and a test starting just then loses its connection.
/usr/lib/wine/wineserver -p
# The same Wine as scripts/wine-run.sh runs the tests with.
"${SUITE_WINE:-/usr/lib/wine/wine64}" wineboot --init >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 "$@"
