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
[ -d "$demo" ] || "$build/velmora/velmora-cli" demo "$demo"
exec "$build/velmora/velmora" --game "$demo" "$@"
