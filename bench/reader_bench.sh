#!/usr/bin/env bash
# Benchmark of the script reader both tools share: peak resident memory and
# time of quibelo-replay and quibelo-sim --permanence on a long permanence
# (from a file and from a pipe, in two layouts) and on endless input
# (/dev/zero). Memory must not grow with the input's length; the figures
# are reported, nothing fails on them.
#   bench/reader_bench.sh [BUILD_DIR] [NUMBERS]
# BUILD_DIR defaults to build-rel (preset release, built here if missing);
# NUMBERS to 50,000,000.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
numbers=${2:-50000000}
replay=$build/replay/quibelo-replay sim=$build/sim/quibelo-sim
if [ ! -x "$replay" ] || [ ! -x "$sim" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target quibelo-replay quibelo-sim
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The same numbers as a plain script (a thousand a line) and as a CSV table.
awk -v n="$numbers" 'BEGIN {
  srand(20240601);
  for (i = 1; i <= n; i++) printf "%d%s", int(rand() * 37), (i % 1000 == 0 ? "\n" : " ");
}' > "$tmp/plain"
awk -v n="$numbers" 'BEGIN {
  srand(20240601);
  print "Round,Winning Number,Color";
  for (i = 1; i <= n; i++) printf "%d,%d,x\r\n", i, int(rand() * 37);
}' > "$tmp/table.csv"

# measure WHAT COMMAND...: peak RSS and wall time of COMMAND (stdout dropped).
measure() {
  local what=$1 status=0
  shift
  /usr/bin/time -f '%M %e' -o "$tmp/t" "$@" > /dev/null 2> /dev/null || status=$?
  read -r kb secs < <(tail -n 1 "$tmp/t")
  printf '%-58s %8.1f MB %8.2f s  exit %s\n' "$what" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$secs" "$status"
}
echo "numbers: $numbers ($(du -m "$tmp/plain" | cut -f1) MB plain, $(du -m "$tmp/table.csv" | cut -f1) MB as a table); load: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "quibelo-replay --auto-reset --summary, plain file" "$replay" --auto-reset --summary "$tmp/plain"
measure "quibelo-replay --auto-reset --summary, table file" "$replay" --auto-reset --summary "$tmp/table.csv"
measure "quibelo-replay --auto-reset --summary, plain from a pipe" \
  sh -c "cat '$tmp/plain' | '$replay' --auto-reset --summary"
measure "quibelo-sim --permanence (1 session), plain file" \
  "$sim" --quiet --threads 1 --sessions 1 --spins 100 --permanence "$tmp/plain"
measure "quibelo-sim --permanence (1 session), table from a pipe" \
  sh -c "cat '$tmp/table.csv' | '$sim' --quiet --threads 1 --sessions 1 --spins 100 --permanence -"
measure "quibelo-replay < 2 GB of /dev/zero" sh -c "head -c 2G /dev/zero | '$replay'"
measure "quibelo-sim --permanence - < 2 GB of /dev/zero" \
  sh -c "head -c 2G /dev/zero | '$sim' --quiet --permanence -"
