#!/usr/bin/env bash
# The command line of quibelo-replay: options, input from a file or standard
# input, usage and file errors, and the seeded draw.
#   cli.sh BINARY VERSION
set -u
bin=$1 version=$2
. "$(dirname "$0")/common.sh"
header='r,perm,RN,PM,EO,SNR,SPM,SEO,MP,MT,MS,MG'
row1='1,17,N,M,O,0,0,0,,0,0,0'

check "--version" "quibelo-replay $version" "$("$bin" --version | head -n 1)"
"$bin" --help > "$tmp/help"; check "--help status" 0 $?
check "--help usage line" "usage: quibelo-replay [--seed N] [--summary | --stats] [--auto-reset] [--column NAME] [FILE]" "$(head -n 1 "$tmp/help")"
grep -q 'reset-carnet' "$tmp/help"; check "--help lists the tokens" 0 $?

# Standard input: no FILE, and "-".
check "stdin without FILE" "$header $row1" "$(echo 17 | "$bin" | tr '\n' ' ' | sed 's/ $//')"
check "stdin as -" "$header $row1" "$(echo 17 | "$bin" - | tr '\n' ' ' | sed 's/ $//')"

# Usage and file errors: status 2, nothing on standard output, a message.
for args in "--bogus" "--summary --stats" "--seed" "--seed x" "--seed -1" "--seed 18446744073709551616" \
            "--column" "--column=" "a b" "$tmp/missing" "$tmp"; do
  # shellcheck disable=SC2086
  "$bin" $args < /dev/null > "$tmp/out" 2> "$tmp/err"
  check "[$args] status" 2 $?
  check "[$args] stdout" 0 "$(wc -c < "$tmp/out")"
  [ -s "$tmp/err" ] || { echo "[$args]: no error message"; fail=1; }
done
grep -q "$tmp/missing" <(echo | "$bin" "$tmp/missing" 2>&1)
check "missing file named in the message" 0 $?

# The largest seed is accepted; the same seed gives the same run, byte for
# byte, and the draw writes one row per number.
echo 'rnd:100 0 rnd:50' > "$tmp/draw.script"
"$bin" --seed 18446744073709551615 "$tmp/draw.script" > "$tmp/a"; check "largest seed status" 0 $?
"$bin" --seed=18446744073709551615 "$tmp/draw.script" > "$tmp/b"
cmp -s "$tmp/a" "$tmp/b"; check "same seed, same output" 0 $?
check "rows of a draw" 152 "$(wc -l < "$tmp/a")"
"$bin" --seed 1 "$tmp/draw.script" > "$tmp/c"
cmp -s "$tmp/a" "$tmp/c"; check "another seed, another run" 1 $?
# Over 10,000 draws every number 1..36 turns up (a zero row repeats the
# previous number in column 1), and so do zeros.
yes rnd:100 | head -n 100 > "$tmp/many.script"
"$bin" --auto-reset --seed 3 "$tmp/many.script" | tail -n +2 | cut -d, -f2 | sort -un > "$tmp/perm"
check "numbers drawn" "$(seq 1 36 | tr '\n' ' ')" "$(tr '\n' ' ' < "$tmp/perm")"
zeros=$("$bin" --auto-reset --summary --seed 3 "$tmp/many.script" | sed -n 's/^zeros: //p')
[ "$zeros" -gt 0 ] 2>/dev/null || { echo "no zero in 10,000 draws ($zeros)"; fail=1; }
# Without --seed the draw is seeded from the clock and still makes its rows.
check "unseeded draw rows" 6 "$(echo rnd:5 | "$bin" | wc -l)"
exit $fail
