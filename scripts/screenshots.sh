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
if [ -x "$build/tarnique/tarnique" ] && command -v python3 >/dev/null; then
  # The scan walk-through: the Find window and the configured copy it led to.
  BUILD_DIR="$build" bash "$root/scripts/tarnique-walkthrough.sh" >/dev/null 2>&1
  echo "docs/tarnique-find.png docs/tarnique-gold.png"
fi
if [ -x "$build/velmora/velmora" ]; then
  # Velmora on a demo folder, with settings and a single-instance guard of
  # its own, so that neither the user's settings nor a running copy matter:
  # page 1 as it starts, the Open page after slot 1 was opened, and the
  # editor pages of that slot.
  tmp2="$(mktemp -d)"
  mkdir -m 700 "$tmp2/run"
  "$build/velmora/velmora-cli" demo "$tmp2/game" >/dev/null
  VELMORA_SETTINGS="$tmp2/settings.ini" XDG_RUNTIME_DIR="$tmp2/run" \
    "$build/velmora/velmora" --game "$tmp2/game" --screenshot "$root/docs/velmora-page1.png"
  echo "docs/velmora-page1.png"
  VELMORA_SETTINGS="$tmp2/settings.ini" XDG_RUNTIME_DIR="$tmp2/run" \
    "$build/velmora/velmora" --game "$tmp2/game" --slot 1 --page 3 --screenshot "$root/docs/velmora-page3.png"
  echo "docs/velmora-page3.png"
  # Each tab of the player page (5) and of the team page (6).
  for tab in 1 2 3 4 5 6; do
    VELMORA_SETTINGS="$tmp2/settings.ini" XDG_RUNTIME_DIR="$tmp2/run" \
      "$build/velmora/velmora" --game "$tmp2/game" --slot 1 --page 5 --tab "$tab" \
      --screenshot "$root/docs/velmora-player-tab$tab.png"
    echo "docs/velmora-player-tab$tab.png"
  done
  for tab in 1 2 3; do
    VELMORA_SETTINGS="$tmp2/settings.ini" XDG_RUNTIME_DIR="$tmp2/run" \
      "$build/velmora/velmora" --game "$tmp2/game" --slot 1 --page 6 --tab "$tab" \
      --screenshot "$root/docs/velmora-team-tab$tab.png"
    echo "docs/velmora-team-tab$tab.png"
  done
  rm -rf "$tmp2"
fi
