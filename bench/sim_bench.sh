#!/usr/bin/env bash
# Benchmark of quibelo-sim on the table path: all four plans, 1000-spin
# random sessions, with 1 and with 2 worker threads, by the Release build.
# Reports spins per second (wall clock and per CPU second), the speed-up of
# two threads, and peak resident memory; then peak memory of a run of ten
# million sessions per plan (short sessions, so that it takes minutes, not
# hours: what grows with the number of sessions is only the distributions).
#   bench/sim_bench.sh [BINARY] [SESSIONS] [MEMORY_SESSIONS]
# BINARY defaults to build-rel/sim/quibelo-sim (built here if missing).
# Goals: >= 10,000,000 spins/s per core; 2 threads >= 1.8 x 1 thread;
# <= 64 MB for 10,000,000 sessions per plan.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build-rel/sim/quibelo-sim}
sessions=${2:-5000}
memsessions=${3:-10000000}
. bench/simrun.sh
simbuild "$bin"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One run: prints "spins wall_seconds cpu_seconds peak_kb".
measure() { simrun "$tmp" "$bin" "$@"; }

echo "quibelo-sim, $sessions sessions per plan x 4 plans, 1000 spins each, table format"
declare -A wall
for threads in 1 2; do
  read -r spins secs cpu kb < <(measure --sessions "$sessions" --spins 1000 --threads $threads)
  wall[$threads]=$(awk -v n="$spins" -v s="$secs" 'BEGIN { print n / s }')
  awk -v t=$threads -v n="$spins" -v s="$secs" -v c="$cpu" -v kb="$kb" 'BEGIN {
    printf "%d thread(s): %d spins in %.2f s: %.0f spins/s wall, %.0f spins per CPU second, peak %.1f MB\n",
      t, n, s, n / s, n / c, kb / 1024 }'
done
awk -v a="${wall[1]}" -v b="${wall[2]}" 'BEGIN {
  printf "2 threads / 1 thread: %.2f x (goal >= 1.8); per core goal >= 10000000 spins/s\n", b / a;
  printf "for scale: %.0f x a 58,000 spins/s Python Monte Carlo (goal >= 300 x)\n", b / 58000 }'

echo "memory: $memsessions sessions per plan x 4 plans, 20 spins each, table format, 2 threads"
read -r spins secs cpu kb < <(measure --sessions "$memsessions" --spins 20 --threads 2)
awk -v n="$spins" -v s="$secs" -v kb="$kb" 'BEGIN {
  printf "%d spins in %.1f s, peak %.1f MB (goal <= 64 MB)\n", n, s, kb / 1024 }'
