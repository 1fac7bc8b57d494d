#!/usr/bin/env bash
# Benchmark of quibelo-replay on long input, one build against another in
# the same run (so that the shared machine's load falls on both alike):
#   - --stats on numbers through a pipe ("yes '17 4 0 32'", MB megabytes):
#     wall seconds, spins per second, peak resident memory, and the most
#     disk taken meanwhile by a copy of the input in the temporary folder;
#   - the 1,000,000-spin mixed script of replay_bench.sh to /dev/null with
#     --auto-reset: spins per second, best of 2 x ROUNDS, and the ratio.
#   bench/streams_bench.sh BEFORE AFTER [MB] [ROUNDS]
# BEFORE and AFTER are two quibelo-replay binaries (e.g. a Release build of
# the commit before a change and one of the change). It reports figures; it
# never fails on a time.
set -euo pipefail
cd "$(dirname "$0")/.."
before=$1 after=$2 mb=${3:-200} rounds=${4:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The disk a run takes in /tmp, sampled while it lasts: what a copy of its
# input costs.
tmp_used() { df --output=used -k /tmp | tail -n 1; }

stats_run() {  # BINARY
  local bin=$1 base peak=0 now pid
  base=$(tmp_used)
  ( yes '17 4 0 32' | head -c "${mb}M" |
      /usr/bin/time -f '%e %M' -o "$tmp/time" "$bin" --stats > "$tmp/out" 2> /dev/null ) &
  pid=$!
  while kill -0 "$pid" 2> /dev/null; do
    now=$(( $(tmp_used) - base ))
    [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.2
  done
  wait "$pid" || true
  local secs rss spins
  read -r secs rss < <(tail -n 1 "$tmp/time")
  spins=$(grep -o '"spins":[0-9]*' "$tmp/out" | cut -d: -f2)
  awk -v s="$secs" -v kb="$rss" -v n="${spins:-0}" -v d="$peak" -v who="$bin" 'BEGIN {
    printf "  %s\n    %d spins in %.2f s wall: %.0f spins/s, %.0f MB/s; peak RSS %.1f MB; /tmp grew by up to %.0f MB\n",
      who, n, s, (s > 0 ? n / s : 0), (s > 0 ? '"$mb"' / s : 0), kb / 1024, d / 1024 }'
}

echo "== --stats on ${mb} MB of '17 4 0 32' through a pipe"
stats_run "$before"
stats_run "$after"

echo "== 1,000,000 spins of the mixed script, --auto-reset, CSV to /dev/null (best of $rounds x 2 rounds, wall)"
awk -v n=1000000 -f bench/mixed_script.awk > "$tmp/script"
# A run takes a few hundredths of a second: timed by the shell's clock to
# the microsecond (the CPU time of time(1) counts in hundredths), the least
# of many rounds, the two builds alternated so that a burst of load
# elsewhere does not fall on one alone.
once() {  # BINARY: the seconds of one run
  local start end
  start=$EPOCHREALTIME
  "$1" --auto-reset "$tmp/script" > /dev/null 2> /dev/null
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
b="" a=""
for _ in $(seq $((2 * rounds))); do
  t=$(once "$before"); b=$(awk -v x="$t" -v y="${b:-$t}" 'BEGIN { print (x < y ? x : y) }')
  t=$(once "$after"); a=$(awk -v x="$t" -v y="${a:-$t}" 'BEGIN { print (x < y ? x : y) }')
done
awk -v b="$b" -v a="$a" 'BEGIN {
  printf "  before: %.4f s, %.0f spins/s\n  after:  %.4f s, %.0f spins/s\n", b, 1e6 / b, a, 1e6 / a;
  printf "  after / before (spins/s): %.3f\n", b / a }'
