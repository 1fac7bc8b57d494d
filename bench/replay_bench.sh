#!/usr/bin/env bash
# Benchmark of quibelo-replay: a 1,000,000-spin script with --auto-reset and
# setting changes as a player makes them, run by the Release build with the
# CSV to /dev/null. Reports spins per second and peak resident memory.
#   bench/replay_bench.sh [BINARY] [SPINS]
# BINARY defaults to build-rel/replay/quibelo-replay (preset release, built here if
# missing). Goals: at least 5,000,000 spins/s, at most 48 MB peak RSS.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build-rel/replay/quibelo-replay}
spins=${2:-1000000}
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target quibelo-replay
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The script: numbers from a fixed generator (so every run measures the same
# work), a zero now and then as the wheel gives, and every few hundred spins a
# change of plan, of the American parameters, of the stop limits, a typed
# "Value" or a "reset cn".
awk -v n="$spins" -f bench/mixed_script.awk > "$tmp/script"

start=$EPOCHREALTIME
/usr/bin/time -f '%U %S %M' -o "$tmp/time" "$bin" --auto-reset "$tmp/script" > /dev/null 2>"$tmp/err"
end=$EPOCHREALTIME
secs=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
read -r user sys rss_kb < <(tail -n 1 "$tmp/time")
msgs=$(wc -l < "$tmp/err")
# The machine is shared: the rate over the CPU time the run used is the
# steadier figure; the wall-clock one is given too.
awk -v n="$spins" -v s="$secs" -v u="$user" -v y="$sys" -v kb="$rss_kb" -v m="$msgs" 'BEGIN {
  rate = (s > 0) ? n / s : 0;
  cpu = u + y; crate = (cpu > 0) ? n / cpu : 0;
  printf "spins: %d\nwall seconds: %.3f, CPU seconds: %.2f\n", n, s, cpu;
  printf "spins per second: %.0f wall, %.0f CPU (goal >= 5000000)\n", rate, crate;
  printf "peak RSS: %.1f MB (goal <= 48 MB)\nmessages on stderr: %d\n", kb / 1024, m;
}'
