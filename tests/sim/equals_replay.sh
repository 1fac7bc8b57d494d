#!/usr/bin/env bash
# A session equals quibelo-replay on the same numbers: in permanence mode,
# each session's net, staked, bets, largest stake and longest losing run are
# those of the replay summary of the numbers the session played, under the
# same plan and options.
# Usage: equals_replay.sh QUIBELO_SIM QUIBELO_REPLAY
set -uo pipefail
sim=$1 replay=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A permanence with its zeros, from a fixed generator.
awk 'BEGIN { srand(4711); for (i = 0; i < 6000; i++) printf "%d%s", int(rand() * 37), (i % 20 == 19 ? "\n" : " ") }' > "$tmp/perm"
status=0 checked=0
check() {  # SIM_OPTIONS... -- REPLAY_SETTINGS
  local simopts=() settings
  while [ "$1" != "--" ]; do simopts+=("$1"); shift; done
  shift; settings=$*
  for plan in 1 2 3 4; do
    "$sim" --permanence "$tmp/perm" --stride 700 --sessions 8 --spins 900 --plans $plan \
      --format csv --quiet "${simopts[@]}" 2>/dev/null | tail -n +2 > "$tmp/rows"
    [ -s "$tmp/rows" ] || { echo "FAIL: no sessions for plan $plan"; status=1; continue; }
    while IFS=, read -r _ session start spins bets end net staked _ largest longest; do
      # The numbers of the permanence from position START, SPINS of them.
      tr -s ' \n' '\n\n' < "$tmp/perm" | grep -v '^$' | tail -n +"$start" | head -n "$spins" > "$tmp/seg"
      summary=$( { echo "prog:$plan $settings"; cat "$tmp/seg"; } | "$replay" --summary)
      get() { awk -F': ' -v k="$1" '$1 == k { print $2 }' <<<"$summary"; }
      # The replay's net: its own line once it has one; until then the
      # sheet's banked total plus its open balance (one sheet, no reset),
      # which is the sum of all settled bets.
      rnet=$(get net)
      [ -n "$rnet" ] || rnet=$(( $(get banked) + $(get "open balance") ))
      want="net=$rnet staked=$(get "pieces staked") bets=$(get "bets settled") largest=$(get "largest stake") run=$(get "longest losing run")"
      got="net=$net staked=$staked bets=$bets largest=$largest run=$longest"
      if [ "$want" != "$got" ]; then
        echo "FAIL: plan $plan session $session (start $start, $spins spins, $end): sim $got, replay $want"
        status=1
      fi
      checked=$((checked + 1))
    done < "$tmp/rows"
  done
}
check --numstep 3 --valstep 2 --stop-win 30 -- numstep:3 valstep:2 win:30
check --stop-lose 25 --value 5 -- value:5 lose:25
check --bankroll 60 --table-max 40 --
[ $status -eq 0 ] && echo "ok: $checked sessions equal their replay"
exit $status
