#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts Velmora on a
# synthetic demo game folder (made once by velmora-cli demo in
# $DEMO_DIR, by default ~/velmora-demo). Arguments go to Velmora, e.g.
# --slot 1 to open the first slot at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/bootstrap.sh"
bash "$root/scripts/build.sh"
demo="${DEMO_DIR:-$HOME/velmora-demo}"
# The demo is written once, into a new or empty folder (velmora-cli demo
# refuses any other); later runs open the folder as it was left.
if [ ! -d "$demo" ] || [ -z "$(ls -A "$demo")" ]; then
  "$build/velmora/velmora-cli" demo "$demo"
fi
exec "$build/velmora/velmora" --game "$demo" "$@"
