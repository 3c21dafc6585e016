#!/usr/bin/env bash
# Kills velmora-cli at N random moments of an import of 3,000 changes and
# checks after each kill that the slot, once opened again, is as it was
# before the import or as it is after it (default N: 20).
#   bash scripts/crash-test.sh 200
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
trials="${1:-20}"
case "$trials" in
  ''|*[!0-9]*) echo "usage: bash scripts/crash-test.sh [TRIALS]" >&2; exit 2 ;;
esac
bash "$root/scripts/build.sh" --target velmora_cli_crash_test velmora-cli >/dev/null
VELMORA_CRASH_TRIALS="$trials" "$build/velmora/velmora_cli_crash_test" \
  --gtest_filter='CliCrash.AnImportKilledAtRandomMomentsLeavesOldOrNew'
