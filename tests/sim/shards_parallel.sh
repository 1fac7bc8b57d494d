#!/usr/bin/env bash
# A run split into shards that GNU parallel runs side by side: the merge of
# their JSON prints byte for byte what the whole run prints, as a table and
# as JSON; shards of another run are refused.
# Usage: shards_parallel.sh QUIBELO_SIM
set -uo pipefail
sim=$1
command -v parallel >/dev/null || { echo "FAIL: GNU parallel is not installed (scripts/deps.sh)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
run=(--sessions 500 --spins 400 --seed 77 --stop-win 20 --stop-lose 40 --table-max 256 --quiet)

"$sim" "${run[@]}" > "$tmp/whole.table" 2>/dev/null || { echo "FAIL: the whole run exited $?"; exit 1; }
"$sim" "${run[@]}" --format json > "$tmp/whole.json" 2>/dev/null || { echo "FAIL: json exited $?"; exit 1; }

parallel --will-cite --halt now,fail=1 \
  "\"$sim\" ${run[*]} --threads 1 --format json --shard {}/5 > \"$tmp/shard{}.json\" 2>/dev/null" \
  ::: 1 2 3 4 5 || { echo "FAIL: a shard failed under parallel"; exit 1; }

"$sim" merge "$tmp"/shard*.json > "$tmp/merged.table" || { echo "FAIL: merge exited $?"; status=1; }
"$sim" merge --format json "$tmp"/shard*.json > "$tmp/merged.json" || { echo "FAIL: merge json exited $?"; status=1; }
cmp "$tmp/whole.table" "$tmp/merged.table" || { echo "FAIL: merged table differs"; diff "$tmp/whole.table" "$tmp/merged.table"; status=1; }
cmp "$tmp/whole.json" "$tmp/merged.json" || { echo "FAIL: merged JSON differs"; status=1; }

# A shard of another run (another seed) in place of shard 5.
"$sim" "${run[@]}" --seed 78 --format json --shard 5/5 > "$tmp/other.json" 2>/dev/null
"$sim" merge "$tmp"/shard[1-4].json "$tmp/other.json" > "$tmp/bad.out" 2> "$tmp/bad.err"
code=$?
[ $code -eq 2 ] || { echo "FAIL: merging shards of two runs exited $code, not 2"; status=1; }
[ -s "$tmp/bad.out" ] && { echo "FAIL: merging shards of two runs printed on standard output"; status=1; }
grep -q "different runs" "$tmp/bad.err" || { echo "FAIL: no clear message: $(cat "$tmp/bad.err")"; status=1; }

[ $status -eq 0 ] && echo "ok: 5 shards under GNU parallel merge to the whole run"
exit $status
