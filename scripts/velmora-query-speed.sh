#!/usr/bin/env bash
# Times velmora-cli's `query` against the sqlite3 shell over the same
# records: a demo slot of 40,000 players and 3,000 teams, and a database
# built from its `export` (typed columns, Number INTEGER PRIMARY KEY), on a
# warm cache. Two statements:
#   join       players joined to their teams, filtered on both, sorted
#   aggregate  per-team count, average, sum and maximum, top 25
# Runs are interleaved, so that a busy machine slows both sides alike;
# prints the median and spread (lowest to highest) of each and the ratio of
# the medians (velmora-cli / sqlite3). Both sides print tab-separated rows.
#   RUNS=N (default 15), VELMORA_CLI=PATH (default build/velmora/velmora-cli),
#   SQLITE3=PATH (default sqlite3 on the PATH)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${VELMORA_CLI:-$root/build/velmora/velmora-cli}"
sqlite="${SQLITE3:-sqlite3}"
runs="${RUNS:-15}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export VELMORA_SETTINGS="$work/settings.ini"
"$cli" demo "$work/game" --slots 1 --players 40000 --teams 3000 >/dev/null
slot=(--game "$work/game" --slot 1)

# The database: each table exported as CSV, its columns typed as the
# query tables type them (typeof of the first row).
db="$work/slot.db"
for table in players teams; do
  "$cli" "${slot[@]}" export "$table" --format csv --out "$work/$table.csv"
  IFS=, read -r -a columns < <(head -1 "$work/$table.csv" | tr -d '\r')
  typeof=""
  for c in "${columns[@]}"; do typeof+="${typeof:+, }typeof(\"$c\")"; done
  IFS=$'\t' read -r -a types < <("$cli" "${slot[@]}" query "SELECT $typeof FROM $table LIMIT 1" --format tsv | sed -n 2p)
  definitions=""
  for i in "${!columns[@]}"; do
    type=TEXT
    if [ "${columns[$i]}" = Number ]; then type="INTEGER PRIMARY KEY"
    elif [ "${types[$i]}" = integer ]; then type=INTEGER; fi
    definitions+="${definitions:+, }\"${columns[$i]}\" $type"
  done
  "$sqlite" "$db" "CREATE TABLE $table($definitions);"
  "$sqlite" "$db" ".import --csv --skip 1 $work/$table.csv $table"
done

declare -A sql
sql[join]="SELECT p.Number, p.Surname, p.Ability, p.Contract_Wages, t.FullName, t.Standard, t.BalanceBase
           FROM players p JOIN teams t ON t.Number = p.ClubTeam
           WHERE p.Ability >= 160 AND t.Standard <= 5 AND t.BalanceBase < 0 ORDER BY p.Ability DESC, p.Number"
sql[aggregate]="SELECT ClubTeam, Club, count(*), round(avg(Ability),2), sum(Contract_Wages), max(Potential)
                FROM players WHERE ClubTeam > 0 GROUP BY ClubTeam ORDER BY 4 DESC, ClubTeam LIMIT 25"

# Both sides give the same rows: the header line aside, and a whole real
# printed as velmora-cli prints it ("146", where sqlite3 prints "146.0").
for what in join aggregate; do
  if ! diff <("$cli" "${slot[@]}" query "${sql[$what]}" --format tsv | tail -n +2) \
            <("$sqlite" -separator $'\t' "$db" "${sql[$what]}" | sed -E 's/\.0(\t|$)/\1/g') >/dev/null; then
    echo "the $what statement gives other rows in sqlite3" >&2
    exit 1
  fi
done

# shellcheck source=speed-timing.sh
source "$root/scripts/speed-timing.sh"

declare -A times
for ((i = 0; i < runs + 1; ++i)); do
  for what in join aggregate; do
    v=$(micros "$cli" "${slot[@]}" query "${sql[$what]}" --format tsv)
    s=$(micros "$sqlite" -separator $'\t' "$db" "${sql[$what]}")
    ((i == 0)) && continue  # the first round warms the cache
    times[$what-velmora]+="$v "; times[$what-sqlite]+="$s "
  done
done
printf '%-10s %10s %12s %10s %12s %7s\n' what velmora spread sqlite3 spread ratio
for what in join aggregate; do
  v=$(tr ' ' '\n' <<<"${times[$what-velmora]}" | grep . | median)
  s=$(tr ' ' '\n' <<<"${times[$what-sqlite]}" | grep . | median)
  printf '%-10s %8.1fms %12s %8.1fms %12s %6.2fx\n' "$what" "$(bc -l <<<"$v / 1000")" \
    "$(tr ' ' '\n' <<<"${times[$what-velmora]}" | grep . | spread)" "$(bc -l <<<"$s / 1000")" \
    "$(tr ' ' '\n' <<<"${times[$what-sqlite]}" | grep . | spread)" "$(bc -l <<<"$v / $s")"
done
