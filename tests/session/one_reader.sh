#!/usr/bin/env bash
# quibelo-replay and quibelo-sim --permanence read through one reader: every
# layout of a permanence gives both the same numbers, and bad input gets
# the same words from both, escaped, with exit status 2. Input that never
# ends is refused at once, and a lost output is said.
#   one_reader.sh REPLAY SIM CASEDIR
# CASEDIR holds the replay cases perm_*.script (the layouts, with .args for
# --column) and err_table_field.script.
set -u
replay=$1 sim=$2 cases=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
simrun() { "$sim" --quiet --threads 1 --spins 30 --format json "$@"; }

# Every layout: the same run in quibelo-sim as the numbers written plainly,
# and the same record sheet in quibelo-replay, from a file or a pipe.
"$replay" "$cases/perm_commas.script" > "$tmp/sheet" || fail "replay of the plain layout"
simrun --permanence "$cases/perm_commas.script" > "$tmp/run" 2> /dev/null || fail "sim of the plain layout"
for script in "$cases"/perm_*.script; do
  name=$(basename "$script" .script)
  args=()
  [ -f "$cases/$name.args" ] && read -r -a args < "$cases/$name.args"
  simrun --permanence "$script" "${args[@]}" > "$tmp/o" 2> "$tmp/e" || fail "$name: sim: $(cat "$tmp/e")"
  cmp -s "$tmp/o" "$tmp/run" || fail "$name: sim runs other numbers"
  "$replay" "${args[@]}" < "$script" > "$tmp/o" 2> "$tmp/e" || fail "$name: replay from a pipe: $(cat "$tmp/e")"
  cmp -s "$tmp/o" "$tmp/sheet" || fail "$name: replay from a pipe shows another sheet"
done

# Bad input: exit 2, nothing on standard output, and the same message from
# both ("PROGRAM: FILE:LINE: MESSAGE"), with no byte a terminal would act on.
same_words() {  # WHAT FILE
  local what=$1 file=$2
  "$replay" "$file" > "$tmp/ro" 2> "$tmp/re"
  local rs=$?
  "$sim" --quiet --permanence "$file" > "$tmp/so" 2> "$tmp/se"
  local ss=$?
  [ $rs -eq 2 ] || fail "$what: replay exit $rs, not 2"
  [ $ss -eq 2 ] || fail "$what: sim exit $ss, not 2"
  [ -s "$tmp/ro" ] && fail "$what: replay printed on standard output"
  [ -s "$tmp/so" ] && fail "$what: sim printed on standard output"
  local rmsg smsg
  rmsg=$(cat "$tmp/re") smsg=$(cat "$tmp/se")
  [[ "$rmsg" == "quibelo-replay: $file:"[0-9]* ]] || fail "$what: replay does not name the file and line: [$rmsg]"
  [ "${rmsg#quibelo-replay: }" = "${smsg#quibelo-sim: }" ] ||
    fail "$what: different words: [$(cat "$tmp/re")] [$(cat "$tmp/se")]"
  LC_ALL=C grep -q '[^ -~]' "$tmp/re" "$tmp/se" && fail "$what: a raw byte in the message"
}
printf '1 2\n3 \0\0 4\n' > "$tmp/nul";          same_words "NUL bytes" "$tmp/nul"
printf '1\ncaf\xe9\n' > "$tmp/latin1";           same_words "a Latin-1 byte" "$tmp/latin1"
printf '1 \xef\xbb\xbf2\n' > "$tmp/mark";        same_words "a byte-order mark inside" "$tmp/mark"
printf '1 2\n3 thirty\n' > "$tmp/word";          same_words "a word" "$tmp/word"
cp "$cases/err_table_field.script" "$tmp/table"; same_words "an empty table field" "$tmp/table"
printf '7\n%040000d\n' 0 > "$tmp/long";          same_words "a 40000-digit token" "$tmp/long"
grep -q "^quibelo-replay: $tmp/long:2: a token longer than 32773 characters: \"0000" "$tmp/re" ||
  fail "the long token is not refused on its line: $(cat "$tmp/re")"

# Endless input is refused after its first token, whatever follows.
for prog in "$replay" "$sim --quiet --permanence -"; do
  # shellcheck disable=SC2086
  head -c 1G /dev/zero | timeout 60 $prog > /dev/null 2> "$tmp/e"
  code=${PIPESTATUS[1]}
  [ "$code" -eq 2 ] || fail "$prog on /dev/zero: exit $code, not 2"
  grep -q -- '-:1: a token longer than 32773 characters: "\\x00\\x00' "$tmp/e" ||
    fail "$prog on /dev/zero: $(cat "$tmp/e")"
done

# Option errors are escaped as well.
for prog in "$replay" "$sim"; do
  "$prog" $'--\e[2Jx' > /dev/null 2> "$tmp/e"
  [ $? -eq 2 ] || fail "$prog: an unknown option is no usage error"
  LC_ALL=C grep -q $'\e' "$tmp/e" && fail "$prog: the option error holds a raw escape"
  grep -q 'unknown option "--\\x1b\[2Jx"' "$tmp/e" || fail "$prog: option error: $(cat "$tmp/e")"
done

# An empty permanence is no run.
printf '# nothing yet\n\n' > "$tmp/empty"
"$sim" --quiet --permanence "$tmp/empty" > "$tmp/o" 2> "$tmp/e"
[ $? -eq 2 ] || fail "sim on an empty permanence: not exit 2"
[ "$(cat "$tmp/e")" = "quibelo-sim: $tmp/empty: no numbers" ] || fail "empty permanence: $(cat "$tmp/e")"

# A record sheet that cannot be written is said, with exit status 1.
if [ -w /dev/full ]; then
  "$replay" "$cases/perm_table.script" > /dev/full 2> "$tmp/e"
  code=$?
  [ $code -eq 1 ] || fail "replay to a full device: exit $code, not 1"
  grep -q '^quibelo-replay: cannot write standard output: No space left on device$' "$tmp/e" ||
    fail "replay to a full device: $(cat "$tmp/e")"
fi

[ $status -eq 0 ] && echo ok
exit $status
