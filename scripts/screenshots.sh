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
  # Velmora on a demo folder, with settings, backups and a single-instance
  # guard of its own, so that neither the user's settings nor a running copy
  # matter and no backup of the demo lands among the user's: every page of the window, each tab of the player and team pages, the
  # search page after a search, the scouting page with a filter, its Change
  # dialog and the recruitment page after a recruitment
  # (which writes the demo's files).
  tmp2="$(mktemp -d)"
  mkdir -m 700 "$tmp2/run"
  "$build/velmora/velmora-cli" demo "$tmp2/game" >/dev/null
  velmora() {  # picture name, arguments...
    local name="$1"; shift
    VELMORA_SETTINGS="$tmp2/settings.ini" XDG_RUNTIME_DIR="$tmp2/run" VELMORA_BACKUP_DIR="$tmp2/backups" \
      "$build/velmora/velmora" --game "$tmp2/game" "$@" --screenshot "$root/docs/velmora-$name.png"
    echo "docs/velmora-$name.png"
  }
  velmora page1
  velmora page2 --page 2
  velmora page3 --slot 1 --page 3
  for tab in 1 2 3 4 5 6; do velmora "player-tab$tab" --slot 1 --page 5 --tab "$tab"; done
  for tab in 1 2 3; do velmora "team-tab$tab" --slot 1 --page 6 --tab "$tab"; done
  velmora page4 --slot 1 --page 4 --search "ash, united"
  velmora scouting --slot 1 --scout "Age <= 25 AND Ability >= 100"
  velmora batch --slot 1 --scout "Age >= 30" --change "Condition=100"
  velmora page7 --slot 1 --team 12 --recruit 1
  rm -rf "$tmp2"
fi
