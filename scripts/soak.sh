#!/usr/bin/env bash
# Soak run: millions of spins through `quibelo-replay --auto-reset` under the
# address and undefined-behaviour sanitizers, with random setting changes
# (plans, list parameters, "Value" texts valid and not, stop limits, both
# resets). Three runs of 1, 5 and 10 million spins report their peak resident
# memory. quibelo-replay reads and checks the whole script before it runs, so
# a longer script costs memory of its own (about 2 MB more for 10 million
# spins, more under the sanitizers); each script is therefore also measured
# parsed alone (the same script with a bad last token, which stops the tool
# after parsing), and the run's own memory is the difference. The soak fails
# when the sanitizers report anything, when a run does not complete, or when
# the run's own memory of the longest run exceeds that of the shortest by
# more than SOAK_MAX_GROWTH_KB (default 4096): it must not grow with the
# number of spins.
#
#   scripts/soak.sh [MILLIONS...]      default: 1 5 10
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan  # the asan preset's build directory
maxgrowth=${SOAK_MAX_GROWTH_KB:-4096}
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(1 5 10)

cmake --preset asan >/dev/null
cmake --build --preset asan -j 2 --target quibelo-replay
replay="$build/replay/quibelo-replay"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A script of about M million spins: draws of 100 numbers with, before each,
# a random setting change now and then. Draws keep the script short (the
# script is read whole before it runs), so memory measures the run, not the
# script.
script() {
  awk -v millions="$1" 'BEGIN {
    srand(20240601);
    draws = millions * 11000;  # some draws are cut short by an invalid "Value"
    for (d = 0; d < draws; d++) {
      r = int(rand() * 100);
      if (r < 6) printf "prog:%d\n", 1 + int(rand() * 4);
      else if (r < 9) printf "numstep:%d\n", 2 + int(rand() * 99);
      else if (r < 12) printf "valstep:%d\n", 1 + int(rand() * 100);
      else if (r < 14) printf "value:%d\n", int(rand() * 200) - 20;
      else if (r == 14) print "value:x1";
      else if (r == 15) { print "value:"; print "rnd:3"; printf "value:%d\n", 1 + int(rand() * 50); }
      else if (r < 18) printf "win:%d lose:%d\n", int(rand() * 101), int(rand() * 101);
      else if (r < 21) print "reset-cn";
      else if (r == 21) print "reset-carnet";
      else if (r < 30) { for (i = 0; i < 20; i++) printf "0 "; print ""; }
      print "rnd:100";
    }
  }'
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Runs a command and writes its peak resident size in kB to FILE, as the
# kernel accounts it when the command ends (a sampled reading can miss a peak
# reached between two samples); exits with the command's status. Standard
# input and output stay the caller's.
#   maxrss FILE COMMAND [ARG...]
maxrss() {
  python3 -c 'import os, sys
pid = os.fork()
if pid == 0:
    try:
        os.execvp(sys.argv[2], sys.argv[2:])
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
open(sys.argv[1], "w").write(f"{usage.ru_maxrss}\n")
sys.exit(os.waitstatus_to_exitcode(status) & 255)' "$@"
}

first=""
last=""
for m in "${runs[@]}"; do
  script "$m" >"$tmp/script"
  start=$(date +%s)
  # Message lines can run to gigabytes (a stop limit shows after every spin):
  # only what is not a message line is kept.
  status=0
  maxrss "$tmp/rss" "$replay" --auto-reset --summary --seed 7 "$tmp/script" >"$tmp/summary" \
    2> >(grep -av '^spin [0-9]*: ' >"$tmp/unexpected") || status=$?
  rss=$(cat "$tmp/rss")
  sleep 0.5  # let the filter of standard error finish
  if [ "$status" -ne 0 ] || [ -s "$tmp/unexpected" ]; then
    echo "soak: the run of $m million spins failed (status $status)"
    head -40 "$tmp/unexpected"
    exit 1
  fi
  # The same script parsed alone.
  { cat "$tmp/script"; echo "end-of-soak-script"; } >"$tmp/parseonly"
  pstatus=0
  maxrss "$tmp/rss" "$replay" --auto-reset --summary --seed 7 "$tmp/parseonly" >/dev/null 2>&1 || pstatus=$?
  parse=$(cat "$tmp/rss")
  if [ "$pstatus" -ne 2 ]; then echo "soak: the parse-only run ended with $pstatus, not 2"; exit 1; fi
  own=$((rss - parse))
  spins=$(sed -n 's/^spins: //p' "$tmp/summary")
  sheets=$(sed -n 's/^sheets: //p' "$tmp/summary")
  echo "soak: ${m}M: spins ${spins:-?}, sheets ${sheets:-?}, peak RSS ${rss} kB (script alone ${parse} kB, run ${own} kB), $(( $(date +%s) - start )) s"
  [ -n "$first" ] || first=$own
  last=$own
done
growth=$((last - first))
echo "soak: the run's own peak memory grew by ${growth} kB from the shortest to the longest run (limit ${maxgrowth} kB)"
if [ "$growth" -gt "$maxgrowth" ]; then
  echo "soak: 0 passed, 1 failed"
  exit 1
fi
echo "soak: 1 passed, 0 failed"
