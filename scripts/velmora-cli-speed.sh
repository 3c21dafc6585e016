#!/usr/bin/env bash
# Times velmora-cli over a demo slot of 40,000 players and 1,500 teams, side
# by side in one run on a warm cache, against a `cat` of the slot's player
# and team files:
#   load    `player 1` (opening the slot: the walk of both files)
#   query   a scan of every player with a filter on three fields, the
#           matches sorted
#   export  `export players --format csv` (every column of every player)
# Prints the median of each and its ratio to the cat. Runs are interleaved,
# so that a busy machine slows all of them alike.
#   RUNS=N (default 15), VELMORA_CLI=PATH (default build/velmora/velmora-cli)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${VELMORA_CLI:-$root/build/velmora/velmora-cli}"
runs="${RUNS:-15}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export VELMORA_SETTINGS="$work/settings.ini"
"$cli" demo "$work/game" --slots 1 --players 40000 --teams 1500 >/dev/null
slot=(--game "$work/game" --slot 1)
sql="SELECT Number, Surname, Age, Ability, Club, AskingPriceText FROM players
     WHERE Age <= 21 AND Ability >= 150 AND TransferStatus <> 5 ORDER BY Ability DESC, Number"

# shellcheck source=speed-timing.sh
source "$root/scripts/speed-timing.sh"

declare -A times
for ((i = 0; i < runs + 1; ++i)); do
  c=$(micros cat "$work/game/PLDATA1.S16" "$work/game/TMDATA1.S16")
  l=$(micros "$cli" "${slot[@]}" player 1)
  q=$(micros "$cli" "${slot[@]}" query "$sql" --format tsv)
  e=$(micros "$cli" "${slot[@]}" export players --format csv)
  ((i == 0)) && continue  # the first round warms the cache
  times[cat]+="$c "; times[load]+="$l "; times[query]+="$q "; times[export]+="$e "
done
base=$(tr ' ' '\n' <<<"${times[cat]}" | grep . | median)
printf '%-8s %10s %8s\n' what median ratio
for what in cat load query export; do
  m=$(tr ' ' '\n' <<<"${times[$what]}" | grep . | median)
  printf '%-8s %8.1fms %7.1fx\n' "$what" "$(bc -l <<<"$m / 1000")" "$(bc -l <<<"$m / $base")"
done
