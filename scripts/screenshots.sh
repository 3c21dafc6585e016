#!/usr/bin/env bash
# Builds the suite and saves a picture of each window under docs/, using the
# programs' own --screenshot option on Qt's offscreen platform.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
shoot() {  # tool, extra arguments...
  local tool="$1"; shift
  if [ -x "$build/$tool/$tool" ]; then
    "$build/$tool/$tool" "$@" --screenshot "$root/docs/$tool.png"
    echo "docs/$tool.png"
  fi
}
shoot olvassi
shoot quillet
shoot brevant
if [ -x "$build/tarnique/tarnique-cli" ] && [ -f "$root/docs/tarnique-example.def" ]; then
  tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
  "$build/tarnique/tarnique-cli" pack "$root/docs/tarnique-example.def" "$tmp/example.blk"
  shoot tarnique --block "$tmp/example.blk"
fi
if [ -x "$build/velmora/velmora" ]; then
  tmp2="$(mktemp -d)"
  "$build/velmora/velmora-cli" demo "$tmp2/game" >/dev/null
  shoot velmora --game "$tmp2/game"
  rm -rf "$tmp2"
fi
