#!/usr/bin/env bash
# The engine path, plan by plan: instructions per spin and spins per second
# of quibelo-sim (1 and 2 worker threads, 1000-spin random sessions) and of
# quibelo-replay (a script of one plan, record sheet to /dev/null), a plain
# Python Monte Carlo of Martingale sessions measured in the same run for
# scale, and quibelo-replay on the 1,000,000-spin mixed script of
# replay_bench.sh. Run it before and after a change to compare the two.
#   bench/spin_bench.sh [BUILD_DIR] [SESSIONS]
# BUILD_DIR defaults to build-rel (preset release; the two programs are built
# there if missing). SESSIONS: sessions per plan of the timed simulator runs
# (default 20000). Every timed run is made three times and the fastest
# kept: on a shared machine a run is only ever slowed by the others.
#
# Instructions are counted, not timed, so they hold on a busy machine: with
# the processor's counter (perf stat) when the machine exposes it, otherwise
# under valgrind's cachegrind, which also simulates the first-level data
# cache and the branch predictor. Each figure is the difference between two
# runs of different length divided by the spins between them, so start-up
# and the final report drop out. Spins per second are wall-clock figures
# (and per CPU second): the load average is printed beside them.
#
# Goals: quibelo-sim >= 20,000,000 spins/s on one thread, two threads >= 1.85
# x one, >= 300 x the Python Monte Carlo; quibelo-replay >= 5,000,000 spins/s
# on the mixed script.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
sessions=${2:-20000}
sim=$build/sim/quibelo-sim
replay=$build/replay/quibelo-replay
if [ ! -x "$sim" ] || [ ! -x "$replay" ]; then
  if [ "$build" = build-rel ]; then cmake --preset release >/dev/null; fi
  cmake --build "$build" --target quibelo-sim quibelo-replay
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Instructions (and, under cachegrind, D1 misses, mispredicted branches and
# the instructions of the memory fills) of one command: "instructions
# d1misses mispredicts fills" ("-" for those perf does not give). Valgrind
# counts a fill's `rep stosb` once per byte where the processor retires it
# as one instruction, so the fills (the clearing of a finished session's
# slots, some 70 kilobytes after a 1000-spin session) are shown apart from
# the rest.
if perf stat -x, -e instructions true 2>&1 >/dev/null | grep -q '^[0-9]'; then
  counter=perf
else
  counter=cachegrind
fi
count() {
  if [ $counter = perf ]; then
    perf stat -x, -e instructions "$@" 2>&1 >/dev/null | awk -F, '/instructions/ { print $1, "-", "-", "-" }'
  else
    valgrind --tool=cachegrind --cache-sim=yes --branch-sim=yes --cachegrind-out-file="$tmp/cg.out" \
      "$@" >/dev/null 2>&1
    # events: Ir I1mr ILmr Dr D1mr DLmr Dw D1mw DLmw Bc Bcm Bi Bim, after the line number
    awk '/^fn=/ { fill = ($0 ~ /memset/); next }
         /^[0-9]/ { i += $2; d += $6 + $9; m += $12 + $14; if (fill) f += $2 }
         END { printf "%d %d %d %d\n", i, d, m, f }' "$tmp/cg.out"
  fi
}
# Per spin from two runs of n1 and n2 spins.
perspin() {  # n1 n2 "i d m f" "i d m f"
  echo "$3 $4" | awk -v n1="$1" -v n2="$2" '{
    n = n2 - n1
    if ($2 == "-") printf "%.0f instructions", ($5 - $1) / n
    else printf "%.0f instructions (%.0f of them memory fills), %.2f D1 misses, %.2f mispredicted branches",
      ($5 - $1) / n, ($8 - $4) / n, ($6 - $2) / n, ($7 - $3) / n }'
}

# One plan's replay script: the plan, then n numbers of a fixed generator
# (zeros as the wheel gives them), a "reset Carnet" on every full sheet.
script() {  # plan n
  awk -v p="$1" -v n="$2" 'BEGIN { srand(20240611); print "prog:" p;
    for (i = 1; i <= n; i++) print int(rand() * 37) }'
}

# The timed runs: "spins wall_seconds cpu_seconds peak_kb".
. bench/simrun.sh
# The fastest of three runs, by wall seconds (the second field).
fastest() {
  local i
  for i in 1 2 3; do "$@"; done | sort -g -k2,2 | head -n 1
}
timesim() { fastest simrun "$tmp" "$sim" "$@"; }
timereplay() { fastest replayrun "$@"; }
replayrun() {  # file spins
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f '%U %S' -o "$tmp/time" "$replay" --auto-reset "$1" >/dev/null 2>/dev/null
  end=$EPOCHREALTIME
  echo "$2 $(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(awk '{ print $1 + $2 }' "$tmp/time")"
}
rate() {  # spins wall cpu
  awk -v n="$1" -v s="$2" -v c="$3" 'BEGIN {
    printf "%.2f M spins/s wall, %.2f M per CPU second", n / s / 1e6, (c > 0 ? n / c / 1e6 : 0) }'
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start; instructions by $counter"
names=("" hollandese Martingala Imbattibile Americana)

echo
echo "quibelo-sim: 1000-spin random sessions"
for plan in 1 2 3 4; do
  a=$(count "$sim" --quiet --threads 1 --plans $plan --sessions 100 --spins 1000)
  b=$(count "$sim" --quiet --threads 1 --plans $plan --sessions 300 --spins 1000)
  echo "  plan $plan (${names[$plan]}): $(perspin 100000 300000 "$a" "$b") per spin"
  for threads in 1 2; do
    read -r n s c _ < <(timesim --threads $threads --plans $plan --sessions "$sessions" --spins 1000)
    echo "    $threads thread(s): $(rate "$n" "$s" "$c")"
  done
done
read -r n1 s1 c1 _ < <(timesim --threads 1 --sessions "$sessions" --spins 1000)
read -r n2 s2 c2 _ < <(timesim --threads 2 --sessions "$sessions" --spins 1000)
echo "  all four plans, 1 thread: $(rate "$n1" "$s1" "$c1")"
echo "  all four plans, 2 threads: $(rate "$n2" "$s2" "$c2")"
two=$(awk -v a="$n1" -v s="$s1" -v b="$n2" -v t="$s2" 'BEGIN { printf "%.2f", (b / t) / (a / s) }')
echo "  2 threads / 1 thread: $two x (goal >= 1.85; 1 thread goal >= 20 M spins/s)"

# The Python Monte Carlo the simulator is compared with: Martingale sessions
# of 1000 spins, a plain loop over random.randrange(37). Its rate per wall
# second and per CPU second, for the two comparisons.
python3 - "$tmp/py" <<'PY'
import random, sys, time
rng = random.Random(1)
spins = 0
start, cpu = time.perf_counter(), time.process_time()
while time.perf_counter() - start < 2.0:
    for _ in range(20):
        net, stake = 0, 1
        for _ in range(1000):
            n = rng.randrange(37)
            if n != 0 and n % 2 == 0:
                net += stake
                stake = 1
            else:
                net -= stake
                stake *= 2
        spins += 1000
wall, cpu = time.perf_counter() - start, time.process_time() - cpu
open(sys.argv[1], "w").write(f"{spins / wall:.0f} {spins / cpu:.0f}\n")
PY
read -r pywall pycpu < "$tmp/py"
awk -v pw="$pywall" -v pc="$pycpu" -v n="$n2" -v s="$s2" -v c="$c2" -v m="$n1" -v t="$s1" -v d="$c1" 'BEGIN {
  printf "  Python Monte Carlo (Martingale, 1000-spin sessions): %.0f spins/s wall, %.0f per CPU second\n", pw, pc;
  printf "  quibelo-sim / Python: %.0f x wall on 1 thread, %.0f x on 2; %.0f x per CPU second (goal >= 300 x)\n",
    (m / t) / pw, (n / s) / pw, (m / d) / pc }'

echo
echo "quibelo-replay: one plan's script, CSV to /dev/null"
for plan in 1 2 3 4; do
  script $plan 50000 > "$tmp/s1"
  script $plan 150000 > "$tmp/s2"
  script $plan 1000000 > "$tmp/s3"
  a=$(count "$replay" --auto-reset "$tmp/s1")
  b=$(count "$replay" --auto-reset "$tmp/s2")
  read -r n s c < <(timereplay "$tmp/s3" 1000000)
  echo "  plan $plan (${names[$plan]}): $(perspin 50000 150000 "$a" "$b") per spin; $(rate "$n" "$s" "$c")"
done

# The mixed script of replay_bench.sh: numbers, plan and option changes,
# "reset cn", stop messages.
awk -v n=1000000 -f bench/mixed_script.awk > "$tmp/mixed"
read -r n s c < <(timereplay "$tmp/mixed" 1000000)
echo "  mixed 1,000,000-spin script: $(rate "$n" "$s" "$c") (goal >= 5 M spins/s)"
echo
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
