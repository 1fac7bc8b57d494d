#!/usr/bin/env bash
# The record sheet's capacity of 9990 spins, with scripts made here rather
# than kept as files. All spins are 1: every tracker's designation comes out
# every time, so the three counters read 1 on even engine spins from the
# fourth on and 0 otherwise, and no bet is ever chosen (a three-way tie).
#   capacity.sh BINARY
set -u
bin=$1
. "$(dirname "$0")/common.sh"
ones() { for ((i = 0; i < $1; i++)); do echo 1; done; }

# 9990 spins fill the sheet; spin 9991 shows the message and ends the run:
# the spins and commands after it are not done (spin 9992 would be a second
# message, and the reset would let it through).
{ ones 9990; echo 1; echo reset-carnet; echo 1; } > "$tmp/full.script"
"$bin" "$tmp/full.script" > "$tmp/out" 2> "$tmp/err"
check "capacity end: exit status" 0 $?
check "capacity end: lines on stdout" 9991 "$(wc -l < "$tmp/out")"
check "capacity end: row 9989" "9989,1,R,M,O,0,0,0,,0,0,0" "$(sed -n 9990p "$tmp/out")"
check "capacity end: last row" "9990,1,R,M,O,1,1,1,,0,0,0" "$(tail -n 1 "$tmp/out")"
check "capacity end: stderr" "spin 9991: limit of  progam is 9990 spin " "$(cat "$tmp/err")"
check "capacity end: stderr bytes" 42 "$(wc -c < "$tmp/err")"

# The same through a draw: the draw stops at the full sheet.
{ ones 9988; echo "rnd:5"; echo 1; } > "$tmp/draw.script"
"$bin" --seed 7 "$tmp/draw.script" > "$tmp/out" 2> "$tmp/err"
check "draw at the end: exit status" 0 $?
check "draw at the end: lines on stdout" 9991 "$(wc -l < "$tmp/out")"
check "draw at the end: stderr" "spin 9991: limit of  progam is 9990 spin " "$(cat "$tmp/err")"

# With --auto-reset the sheet is emptied and the run goes on at row 1,
# with the engine started again (k = 1: no counters yet).
{ ones 9993; } > "$tmp/auto.script"
"$bin" --auto-reset "$tmp/auto.script" > "$tmp/out" 2> "$tmp/err"
check "auto-reset: exit status" 0 $?
check "auto-reset: lines on stdout" 9994 "$(wc -l < "$tmp/out")"
check "auto-reset: row 9990" "9990,1,R,M,O,1,1,1,,0,0,0" "$(sed -n 9991p "$tmp/out")"
check "auto-reset: rows after" "1,1,R,M,O,0,0,0,,0,0,0 2,1,R,M,O,0,0,0,,0,0,0 3,1,R,M,O,0,0,0,,0,0,0" \
  "$(tail -n 3 "$tmp/out" | tr '\n' ' ' | sed 's/ $//')"
check "auto-reset: stderr" "" "$(cat "$tmp/err")"

"$bin" --auto-reset --summary "$tmp/auto.script" > "$tmp/out" 2> "$tmp/err"
check "auto-reset summary: spins" "spins: 9993" "$(sed -n 1p "$tmp/out")"
check "auto-reset summary: sheets" "sheets: 2" "$(sed -n 3p "$tmp/out")"
check "auto-reset summary: settled" "bets settled: 0" "$(sed -n 4p "$tmp/out")"
exit $fail
