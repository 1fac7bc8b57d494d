#!/usr/bin/env bash
# Start-up cost of the engine: quibelo-replay on an empty script (wall time
# and page faults per run, the Release build), and the pipeline fuzzer's runs
# per second (each run puts the engine back to its start-up state first, so
# this is the cost of that return as much as of the actions).
#   bench/startup_bench.sh [RUNS]
# Goals: an empty script in at most 3 ms wall and under 600 page faults; the
# pipeline fuzzer at 2,000 runs per second or more.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
cmake --preset release >/dev/null
cmake --build --preset release --target quibelo-replay >/dev/null
bin=build-rel/replay/quibelo-replay
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: > "$tmp/empty"

# Page faults of one run (they do not vary from run to run).
/usr/bin/time -f '%R' -o "$tmp/faults" "$bin" "$tmp/empty" >/dev/null
start=$EPOCHREALTIME
for ((i = 0; i < runs; i++)); do "$bin" "$tmp/empty" >/dev/null; done
end=$EPOCHREALTIME
# The same loop starting /bin/true: what the shell and the kernel cost anyway.
start0=$EPOCHREALTIME
for ((i = 0; i < runs; i++)); do /bin/true; done
end0=$EPOCHREALTIME
awk -v n="$runs" -v a="$start" -v b="$end" -v a0="$start0" -v b0="$end0" -v f="$(cat "$tmp/faults")" 'BEGIN {
  printf "empty script: %.2f ms wall per run (/bin/true: %.2f ms), %d page faults (goals: <= 3 ms, < 600)\n",
    (b - a) * 1000 / n, (b0 - a0) * 1000 / n, f;
}'

# The pipeline fuzzer from an empty corpus on inputs of at most 4 bytes, a
# fixed number of runs, scheduled as scripts/fuzz.sh does, timed from start
# to end (libFuzzer's own exec/s counts whole seconds only, and reads 0 for a
# run shorter than one). Even so short an input can play thousands of spins
# (one byte asks for up to 4,096 losing numbers, two "play on" bytes let
# 4,096 be played), each checked against the invariants under the
# sanitizers. scripts/fuzz.sh's longer inputs run slower: its log prints
# their pace.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target quibelo_fuzz_pipeline >/dev/null
mkdir -p "$tmp/corpus"
fuzzruns=20000
start=$EPOCHREALTIME
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/quibelo_fuzz_pipeline -runs=$fuzzruns -max_len=4 -seed=1 \
  -entropic_scale_per_exec_time=1 "$tmp/corpus" >/dev/null 2>&1
end=$EPOCHREALTIME
awk -v n="$fuzzruns" -v a="$start" -v b="$end" 'BEGIN {
  printf "pipeline fuzzer: %.0f runs per second (goal >= 2000)\n", n / (b - a);
}'
