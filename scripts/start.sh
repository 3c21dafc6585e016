#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the main program.
# Velmora opens on a synthetic demo game folder made by velmora-cli demo;
# until Velmora's window exists, Olvassi starts instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/bootstrap.sh"
bash "$root/scripts/build.sh"
if [ -x "$build/velmora/velmora" ]; then
  demo="${DEMO_DIR:-$HOME/velmora-demo}"
  # The demo is written once, into a new or empty folder (velmora-cli demo
  # refuses any other); later runs open the folder as it was left.
  if [ ! -d "$demo" ] || [ -z "$(ls -A "$demo")" ]; then
    "$build/velmora/velmora-cli" demo "$demo"
  fi
  exec "$build/velmora/velmora" --game "$demo" "$@"
fi
exec "$build/olvassi/olvassi" "$@"
