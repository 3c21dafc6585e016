#!/usr/bin/env bash
# Runs the parsers' fuzz targets with libFuzzer, building them first.
#
#   bash scripts/fuzz.sh TARGET SECONDS   one target for SECONDS seconds
#   bash scripts/fuzz.sh all SECONDS      every target, SECONDS each (as many at
#                                         once as there are processors, or JOBS)
#   bash scripts/fuzz.sh list             the targets' names
#
# TARGET is a name as `list` prints it (velmora_record_walk_fuzz), with or
# without its _fuzz ending. The targets are built with clang into build-fuzz/
# (FUZZ_BUILD_DIR): core libraries only, instrumented for libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer; bootstrap.sh --fuzz
# installs clang first when it is missing. Each run starts from the seeds
# the tools' own seed writers make and keeps what it finds in
# build-fuzz/corpus/<target>/ for the next run. A crash, a leak, undefined
# behaviour, a hang or a failed check ends that target's run, leaves the
# input in build-fuzz/crashes/ and makes the script exit 1. Extra libFuzzer
# options may be given in FUZZ_ARGS (e.g. FUZZ_ARGS=-only_ascii=1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${JOBS:-$(nproc)}"

usage() {
  echo "usage: bash scripts/fuzz.sh TARGET|all SECONDS | bash scripts/fuzz.sh list" >&2
  exit 2
}

# Every target, as <tool>/<target>, from the fuzz/*_fuzz.cpp sources.
all_targets() {
  local source tool
  for source in "$root"/*/fuzz/*_fuzz.cpp; do
    [ -e "$source" ] || continue
    tool="$(basename "$(dirname "$(dirname "$source")")")"
    echo "$tool/${tool}_$(basename "$source" .cpp)"
  done
}

[ $# -ge 1 ] || usage
if [ "$1" = list ]; then
  all_targets | sed 's|.*/||'
  exit 0
fi
[ $# -eq 2 ] || usage
wanted="$1"
seconds="$2"
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || usage

chosen=()
while read -r entry; do
  name="${entry#*/}"
  if [ "$wanted" = all ] || [ "$wanted" = "$name" ] || [ "${wanted}_fuzz" = "$name" ]; then
    chosen+=("$entry")
  fi
done < <(all_targets)
if ((${#chosen[@]} == 0)); then
  echo "fuzz: no target named $wanted; the targets are:" >&2
  all_targets | sed 's|.*/|  |' >&2
  exit 2
fi

bash "$root/bootstrap.sh" --fuzz

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++-14 -DSUITE_BUILD_FUZZERS=ON -DSUITE_WERROR=ON \
        -DSUITE_BUILD_GUI=OFF -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCHMARKS=OFF >/dev/null
fi
build_targets=()
declare -A tools=()
for entry in "${chosen[@]}"; do
  build_targets+=("${entry#*/}")
  tools["${entry%%/*}"]=1
done
for tool in "${!tools[@]}"; do build_targets+=("${tool}_fuzz_seeds"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"

# Fresh seeds each time, from the current code.
rm -rf "$build/seeds"
for tool in "${!tools[@]}"; do "$build/$tool/${tool}_fuzz_seeds" "$build/seeds" >/dev/null; done
mkdir -p "$build/corpus" "$build/crashes" "$build/logs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
# Files the targets write for each run go to memory, in a folder of their own.
scratch="$(mktemp -d "${FUZZ_SCRATCH:-/dev/shm}/suite-fuzz-XXXXXX" 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export FUZZ_TMPDIR="$scratch"

# One target per processor at a time; each writes its log, and its outcome
# to a file beside it, and the outcomes are reported in the targets' order.
run_target() {  # <tool>/<target>
  local tool="${1%%/*}" name="${1#*/}"
  local corpus="$build/corpus/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086  # FUZZ_ARGS holds several options
  if "$build/$tool/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/crashes/$name-" ${FUZZ_ARGS:-} "$corpus" "$build/seeds/$name" >"$log" 2>&1; then
    echo passed >"$log.outcome"
  else
    echo failed >"$log.outcome"
  fi
}
running=0
for entry in "${chosen[@]}"; do
  rm -f "$build/logs/${entry#*/}.log.outcome"
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
  run_target "$entry" &
  running=$((running + 1))
done
wait

passed=0
failed=()
for entry in "${chosen[@]}"; do
  name="${entry#*/}"
  log="$build/logs/$name.log"
  if [ "$(cat "$log.outcome" 2>/dev/null)" = passed ]; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    echo "fuzz: $name: ${runs:-?} runs in ${seconds} s, nothing found"
    passed=$((passed + 1))
  else
    echo "fuzz: $name FAILED; the end of its log ($log):"
    tail -n 60 "$log"
    failed+=("$name")
  fi
done
echo "fuzz: ${passed} passed, ${#failed[@]} failed"
if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}; inputs in $build/crashes/" >&2
  exit 1
fi
