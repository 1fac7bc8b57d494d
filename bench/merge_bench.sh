#!/usr/bin/env bash
# Benchmark of quibelo-sim merge on a large shard: peak resident memory
# against the file's size, and the time, for the table and the JSON output.
# The shard is made here, sealed as quibelo-sim seals it: one plan whose N
# sessions all end with a net and a drawdown of their own (N distinct values
# in each list, the most a shard of N sessions can hold), so that it is as
# large as a shard of N sessions can be.
#   bench/merge_bench.sh [BINARY] [SESSIONS]
# BINARY defaults to build-rel/sim/quibelo-sim (built here if missing).
# Goal: peak memory <= 4 x the shard's size.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build-rel/sim/quibelo-sim}
sessions=${2:-3000000}
. bench/simrun.sh
simbuild "$bin"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 - "$sessions" > "$tmp/shard.json" <<'PY'
import hashlib, sys
n = int(sys.argv[1])
nets = range(-(n // 2), n - n // 2)
drawdowns = range(n)
net, drawdown = sum(nets), sum(drawdowns)
staked = max(-net, drawdown) + 1
pairs = lambda values: "[" + ",".join("[%d,1]" % v for v in values) + "]"
text = """{
  "quibelo_sim": 1,
  "options": {
    "plans": [2],
    "sessions": %d,
    "spins": 1000,
    "seed": 1,
    "permanence": null,
    "stride": 1,
    "numstep": 2,
    "valstep": 1,
    "value": 2,
    "stop_win": 0,
    "stop_lose": 0,
    "bankroll": 0,
    "table_max": 0
  },
  "shard": [1,1],
  "plans": [{
    "plan": 2,
    "sessions": %d,
    "ends": {
      "win": 0,
      "lose": 0,
      "ruin": 0,
      "limit": %d,
      "end": 0
    },
    "spins": %d,
    "bets": %d,
    "net": %d,
    "staked": %d,
    "drawdown": %d,
    "squared_stakes": %d,
    "largest_stake": 1000,
    "longest_losing_run": 10,
    "net_values": %s,
    "drawdown_values": %s
  }]""" % (n, n, n, n * 1000, n * 100, net, staked, drawdown, staked * 1000,
           pairs(nets), pairs(drawdowns))
digest = hashlib.sha256((text + "\n}\n").encode()).hexdigest()
sys.stdout.write(text + ',\n  "sha256": "%s"\n}\n' % digest)
PY
size=$(stat -c %s "$tmp/shard.json")
echo "quibelo-sim merge, one shard of $sessions sessions, $(awk -v b="$size" 'BEGIN { printf "%.1f", b / 1048576 }') MB"
for format in table json; do
  /usr/bin/time -f '%e %M' -o "$tmp/time" "$bin" merge --format $format "$tmp/shard.json" > "$tmp/out"
  read -r secs kb < "$tmp/time"
  awk -v f=$format -v s="$secs" -v kb="$kb" -v b="$size" 'BEGIN {
    printf "--format %s: %.1f s, peak %.1f MB = %.2f x the shard (goal <= 4)\n", f, s, kb / 1024, kb * 1024 / b }'
done
cmp -s "$tmp/out" "$tmp/shard.json" && echo "the JSON merged from one shard is that shard, byte for byte"
