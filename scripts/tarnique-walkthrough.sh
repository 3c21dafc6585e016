#!/usr/bin/env bash
# Runs the walk-through of docs/tarnique.md on a stand-in game and saves its
# pictures under docs/: a small Python program keeps its gold (1234, then
# 1300 three seconds later) at address 0x10000040. The value is found with
# tarnique-cli scan, added to a definition, packed and embedded into a copy
# of tarnique, which then shows the gold; last, the gold is held at 5000
# while the stand-in game keeps spending it. Uses an existing build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cli="$build/tarnique/tarnique-cli"
program="$build/tarnique/tarnique"
export QT_QPA_PLATFORM=offscreen
tmp="$(mktemp -d)"
python3 - <<'PY' &
import ctypes, time
libc = ctypes.CDLL(None)
libc.mmap.restype = ctypes.c_void_p
libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_long]
# Read and write, private and anonymous, at exactly this address.
page = libc.mmap(0x10000000, 4096, 3, 0x22 | 0x100000, -1, 0)
gold = ctypes.c_uint32.from_address(page + 0x40)
gold.value = 1234
time.sleep(3)
gold.value = 1300
# Then it spends 100 gold every half second, after the pictures are taken.
time.sleep(2)
for _ in range(120):
    time.sleep(0.5)
    gold.value = max(gold.value - 100, 0)
PY
game=$!
trap 'kill $game 2>/dev/null; rm -rf "$tmp"' EXIT
sleep 1
set -x
"$cli" scan --scan "$tmp/gold.tqs" --pid "$game" --type 0-2147438647 1234
sleep 3
"$cli" scan --scan "$tmp/gold.tqs" next 1300
"$cli" scan --scan "$tmp/gold.tqs" add 0x10000040 Gold 0-2147438647 --def "$tmp/game.def"
echo 'title Gold editor' >> "$tmp/game.def"
"$cli" pack "$tmp/game.def" "$tmp/game.blk"
"$cli" embed "$tmp/game.blk" --program "$program" --out "$tmp/gold-editor"
"$program" --block "$tmp/game.blk" --pid "$game" --find 1300 --screenshot "$root/docs/tarnique-find.png"
"$tmp/gold-editor" --pid "$game" --screenshot "$root/docs/tarnique-gold.png"
# Hold the found value for two seconds; Ctrl+C (here SIGINT) ends the hold.
timeout --preserve-status -s INT 2 "$cli" --block "$tmp/game.blk" --pid "$game" hold 0 5000 --every 100
