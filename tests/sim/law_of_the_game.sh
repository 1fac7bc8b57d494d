#!/usr/bin/env bash
# No staking plan changes the house edge of an even-money bet. Over at least
# ten million spins per plan (a fixed seed, so the run is always the same; a
# table maximum of 64, so that no single huge Martingale stake decides the
# figure), the edge each plan realises must lie within four standard errors
# of -1/37, that is within twice the half-width of its reported 95% interval.
# A wrong settlement, a stake counted twice or a zero mishandled moves it out.
# Usage: law_of_the_game.sh QUIBELO_SIM
set -uo pipefail
sim=$1
sessions=20000
table=$("$sim" --sessions $sessions --spins 1000 --table-max 64 --seed 20240601 --quiet) || {
  echo "FAIL: quibelo-sim exited $?"; exit 1; }
echo "$table"
cells() { grep -E "^$1 " <<<"$table" | sed -E "s/^$1 +//"; }
status=0
read -r -a plans < <(head -n 1 <<<"$table")
read -r -a spins < <(cells "spins mean")
edges=$(cells "edge %" | sed -E 's/ +\+- +/:/g')
read -r -a edge <<<"$edges"
[ ${#plans[@]} -eq 4 ] && [ ${#spins[@]} -eq 4 ] && [ ${#edge[@]} -eq 4 ] || {
  echo "FAIL: the table does not have four plans with spins and edge"; exit 1; }
for i in 0 1 2 3; do
  verdict=$(awk -v n="$sessions" -v mean="${spins[$i]}" -v e="${edge[$i]}" 'BEGIN {
    split(e, p, ":"); edge = p[1]; half = p[2];
    expected = -100 / 37; total = n * mean;
    if (total < 10000000) { printf "only %d spins", total; exit }
    if (half <= 0) { print "no interval"; exit }
    d = edge - expected; if (d < 0) d = -d;
    if (d > 2 * half) printf "edge %s is %.3f from %.3f, more than 2 x %s", edge, d, expected, half;
    else printf "ok: %d spins, edge %s +- %s", total, edge, half }')
  echo "${plans[$i]}: $verdict"
  [[ $verdict == ok:* ]] || status=1
done
exit $status
