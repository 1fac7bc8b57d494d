#!/usr/bin/env bash
# Benchmark of quibelo-replay --stats: a published permanence of 700,000
# numbers (a table with a heading, as casinos publish them) read and
# analysed by the Release build. Reports the time and the peak resident
# memory; the statistics stream, so the memory must not grow with the
# permanence. Goal: well under a second.
#   bench/stats_bench.sh [BINARY] [NUMBERS]
# BINARY defaults to build-rel/replay/quibelo-replay (preset release, built
# here if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build-rel/replay/quibelo-replay}
numbers=${2:-700000}
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target quibelo-replay
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Numbers from a fixed generator, so that every run measures the same work.
awk -v n="$numbers" 'BEGIN {
  print "Round,Winning Number"; x = 12345
  for (i = 1; i <= n; i++) { x = (x * 1103515245 + 12345) % 2147483648; print i "," int(x / 2147483648 * 37) }
}' > "$tmp/permanence.csv"

start=$EPOCHREALTIME
/usr/bin/time -f '%U %S %M' -o "$tmp/time" "$bin" --stats "$tmp/permanence.csv" > "$tmp/out"
end=$EPOCHREALTIME
read -r user sys rss_kb < <(tail -n 1 "$tmp/time")
spins=$(grep -o '"spins":[0-9]*' "$tmp/out" | cut -d: -f2)
awk -v n="$numbers" -v got="$spins" -v a="$start" -v b="$end" -v u="$user" -v y="$sys" -v kb="$rss_kb" 'BEGIN {
  printf "numbers: %d (counted: %d)\nwall seconds: %.3f, CPU seconds: %.2f (goal well under 1)\n", n, got, b - a, u + y;
  printf "peak RSS: %.1f MB\n", kb / 1024;
}'
