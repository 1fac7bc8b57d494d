#!/usr/bin/env bash
# quibelo-sim through its real command line: help and version, the streams
# (results on standard output, one closing line on standard error, no
# progress display when standard error is no terminal), the exit statuses,
# standard input as a permanence, the thread count.
# Usage: cli.sh QUIBELO_SIM VERSION
set -uo pipefail
sim=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

"$sim" --help > "$tmp/help" || fail "--help exited $?"
grep -q -- "--permanence FILE" "$tmp/help" || fail "--help does not describe --permanence"
[ "$("$sim" --version | head -n 1)" = "quibelo-sim $version" ] || fail "--version printed $("$sim" --version)"

# Results on stdout; standard error has the closing line and nothing else.
"$sim" --sessions 50 --spins 100 --threads 2 > "$tmp/out" 2> "$tmp/err" || fail "a small run exited $?"
grep -q "^sessions " "$tmp/out" || fail "no table on standard output"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "standard error has more than the closing line: $(cat "$tmp/err")"
grep -Eq '^20000 spins in [0-9]+\.[0-9]{3} s \([0-9]+ spins/s, 2 threads\)$' "$tmp/err" ||
  fail "closing line: $(cat "$tmp/err")"

# The permanence from standard input is the permanence from a file.
printf '# noted at the table\n17 4 0 32\n19 21 25 34 27 36 11 30 8 23 10 5\n' > "$tmp/perm"
"$sim" --permanence "$tmp/perm" --spins 5 --format csv > "$tmp/file.csv" 2>/dev/null
"$sim" --permanence - --spins 5 --format csv < "$tmp/perm" > "$tmp/stdin.csv" 2>/dev/null
cmp -s "$tmp/file.csv" "$tmp/stdin.csv" || fail "standard input and file give different results"
[ "$(wc -l < "$tmp/file.csv")" -eq $((1 + 4 * 16)) ] || fail "expected 16 sessions per plan"

# One thread or two: the same output.
"$sim" --sessions 300 --spins 200 --format csv --threads 1 > "$tmp/t1" 2>/dev/null
"$sim" --sessions 300 --spins 200 --format csv --threads 2 > "$tmp/t2" 2>/dev/null
cmp -s "$tmp/t1" "$tmp/t2" || fail "--threads 1 and --threads 2 differ"

# Exit statuses: 2 with a message and nothing on stdout; 1 when stdout fails.
expect2() {
  local what=$1; shift
  "$@" > "$tmp/o" 2> "$tmp/e"
  local code=$?
  [ $code -eq 2 ] || fail "$what: exit $code, not 2"
  [ -s "$tmp/o" ] && fail "$what: printed on standard output"
  grep -q "^quibelo-sim: " "$tmp/e" || fail "$what: no message on standard error"
}
expect2 "a bad option" "$sim" --sessions 0
expect2 "an unknown option" "$sim" --fast
expect2 "a missing file" "$sim" --permanence "$tmp/none"
expect2 "a directory for a file" "$sim" --permanence "$tmp"
printf '1 2\n3 thirty\n' > "$tmp/bad"
expect2 "a bad token" "$sim" --permanence "$tmp/bad"
grep -q "^quibelo-sim: $tmp/bad:2: unknown token \"thirty\"" "$tmp/e" || fail "the bad token's line is not named: $(cat "$tmp/e")"
expect2 "a merge of no JSON" "$sim" merge "$tmp/perm"

# Endless input to merge is refused at once, in the memory of a small
# process: with 256 MB of address space an input read whole would abort.
# (A sanitizer's build reserves more than that at its start: it runs
# without the cap.)
cap=262144
(ulimit -v $cap; "$sim" --version) > /dev/null 2>&1 || cap=unlimited
if [ -r /dev/zero ]; then
  (ulimit -v $cap; timeout 60 "$sim" merge /dev/zero) > "$tmp/o" 2> "$tmp/e"
  code=$?
  [ $code -eq 2 ] || fail "merge /dev/zero: exit $code, not 2"
  grep -q "^quibelo-sim: /dev/zero: " "$tmp/e" || fail "merge /dev/zero: file not named: $(cat "$tmp/e")"
fi
(ulimit -v $cap; { printf '{"quibelo_sim": 1, "note": "'; yes | tr -d '\n'; } | timeout 60 "$sim" merge -) \
  > "$tmp/o" 2> "$tmp/e"
code=$?
[ $code -eq 2 ] || fail "merge - on endless input: exit $code, not 2"
grep -q "^quibelo-sim: standard input: not a result of quibelo-sim --format json (a string longer than 1024 bytes" "$tmp/e" ||
  fail "merge - on endless input: $(cat "$tmp/e")"

if [ -w /dev/full ]; then
  for f in table csv json; do
    "$sim" --sessions 20 --spins 50 --format $f > /dev/full 2> "$tmp/e"
    code=$?
    [ $code -eq 1 ] || fail "--format $f to a full device: exit $code, not 1"
    grep -q "^quibelo-sim: cannot write standard output" "$tmp/e" ||
      fail "--format $f to a full device: not said: $(cat "$tmp/e")"
    grep -q " spins in " "$tmp/e" && fail "--format $f to a full device: a throughput line"
  done
fi
[ $status -eq 0 ] && echo "ok"
exit $status
