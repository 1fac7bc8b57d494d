#!/usr/bin/env bash
# quibelo-replay as WebAssembly under Node against the native Release build,
# on the same 1,000,000-spin script of bench/replay_bench.sh. Reports both
# runs' figures and the ratio of their spins per second (goal: the
# WebAssembly build at least half as fast). Never fails on a time.
#   bench/web_replay_bench.sh [SPINS]
# Builds what is missing: build-rel/replay/quibelo-replay (preset release)
# and build-web/web/quibelo-replay-node (preset web).
set -euo pipefail
cd "$(dirname "$0")/.."
spins=${1:-1000000}
native=build-rel/replay/quibelo-replay
web=build-web/web/quibelo-replay-node
if [ ! -x "$native" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target quibelo-replay
fi
if [ ! -x "$web" ]; then
  cmake --preset web >/dev/null
  cmake --build --preset web --target quibelo-replay
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "== native"
bench/replay_bench.sh "$native" "$spins" | tee /tmp/quibelo-bench-native.$$
echo "== WebAssembly under Node $(node --version)"
bench/replay_bench.sh "$web" "$spins" | tee /tmp/quibelo-bench-web.$$
rate() { sed -n 's/^spins per second: [0-9]* wall, \([0-9]*\) CPU.*/\1/p' "$1"; }
n=$(rate /tmp/quibelo-bench-native.$$) w=$(rate /tmp/quibelo-bench-web.$$)
rm -f /tmp/quibelo-bench-native.$$ /tmp/quibelo-bench-web.$$
awk -v n="$n" -v w="$w" 'BEGIN { printf "WebAssembly / native spins per CPU second: %.2f (goal >= 0.50)\n", (n > 0 ? w / n : 0) }'
