#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest: the listing of a test
# program's cases, and each case. Now and then Wine fails to start a program
# at all: it exits 1 before the program's main has run, having printed
# nothing (as when its connection to the wine server is lost). Such a run
# (non-zero exit, nothing on standard output) is made again, up to three
# runs in all, each retry noted on standard error. A test program always
# prints before its first case runs, so a failing case is passed on as it is.
set -u
wine="${SUITE_WINE:-/usr/lib/wine/wine64}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for run in 1 2 3; do
  "$wine" "$@" >"$out"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$run" -eq 3 ]; then break; fi
  echo "wine-run: $1 exited $status before printing anything (run $run of 3); running it again" >&2
done
cat "$out"
exit "$status"
