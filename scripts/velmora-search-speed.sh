#!/usr/bin/env bash
# The two search figures, each as a ratio taken within one run of its
# benchmark, over several runs (the machine's load moves both sides of a
# run together, so the ratio is steadier than either time):
#   - a two-word player search beside one read of the player file
#     (velmora_search_bench);
#   - a player search through the search page beside the core search alone
#     (velmora_screens_bench, offscreen).
# Prints each run's two times and ratio, then the median ratio and its
# spread. Usage: scripts/velmora-search-speed.sh [RUNS] (default 9), after
# scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
bench=build/velmora

# The median time (ms) of each benchmark named in a run's console output.
medians() { awk '/_median/ { sub(/_median.*/, "", $1); sub(/\/real_time/, "", $1); print $1, $2 }'; }

# One ratio a line on stdin: the median and the lowest to highest.
summary() {
  sort -n | awk '{ v[NR] = $1 } END { printf "median %.2fx (%.2f-%.2f) over %d runs\n", v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

ratios() {  # name, numerator benchmark, denominator benchmark, command...
  local name=$1 top=$2 bottom=$3
  shift 3
  echo "$name"
  for ((i = 1; i <= runs; i++)); do
    "$@" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null | medians |
      awk -v top="$top" -v bottom="$bottom" '
        $1 == top { t = $2 } $1 == bottom { b = $2 }
        END { printf "  %s %.3f ms, %s %.3f ms: %.2fx\n", top, t, bottom, b, t / b > "/dev/stderr"; printf "%.4f\n", t / b }'
  done | summary
}

uptime
ratios "two-word search / one read of the player file" BM_SearchPlayersTwoWords BM_ReadPlayerFileInMiBBlocks \
  "$bench/velmora_search_bench" --benchmark_filter='TwoWords|ReadPlayer'
QT_QPA_PLATFORM=offscreen ratios "search page / core search" BM_PlayerSearchThroughTheSearchPage BM_PlayerSearchCoreAlone \
  "$bench/velmora_screens_bench" --benchmark_filter=PlayerSearch --benchmark_min_time=0.5
