#!/usr/bin/env bash
# The three programs at their front door, held to one convention: -h and
# --help, --version with its copyright and licence lines, one form for an
# error ("PROGRAM: MESSAGE", "PROGRAM: FILE:LINE: MESSAGE"), "Try 'PROGRAM
# --help'" after a usage error, and the same exit statuses (0 done, 1 an
# output not written, 2 a usage or input error).
#   front_door.sh VERSION QUIBELO_REPLAY QUIBELO_SIM [QUIBELO]
# The window's own program is left out of a build without it.
set -u
version=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
printf '1 2\n3 rouge\n' > "$tmp/bad.txt"

for bin in "$@"; do
  prog=$(basename "$bin")
  # what | arguments | exit status | standard output (first line, or "") | standard error
  # (a line that starts with @ is matched as the start of the stream's first line)
  cases=(
    "help|--help|0|usage: $prog |"
    "short help|-h|0|usage: $prog |"
    "version|--version|0|$prog $version|"
    "unknown option|--bogus|2||$prog: unknown option \"--bogus\"
Try '$prog --help' for more information."
    "quoted option|--x y|2||$prog: unknown option \"--x y\"
Try '$prog --help' for more information."
  )
  case $prog in
    quibelo-replay) cases+=("script error|$tmp/bad.txt|2||$prog: $tmp/bad.txt:2: unknown token \"rouge\"") ;;
    quibelo-sim) cases+=("permanence error|--permanence=$tmp/bad.txt|2||$prog: $tmp/bad.txt:2: unknown token \"rouge\"") ;;
  esac
  for c in "${cases[@]}"; do
    IFS='|' read -r what args want_status want_out want_err <<<"$c"
    # The rest of the case after the fourth bar is the standard error.
    want_err=${c#*|*|*|*|}
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" "$args" \
      > "$tmp/out" 2> "$tmp/err" < /dev/null
    got=$?
    [ "$got" -eq "$want_status" ] || fail "$prog $what: exit $got, not $want_status"
    if [ -n "$want_out" ]; then
      [[ "$(head -n 1 "$tmp/out")" == "$want_out"* ]] ||
        fail "$prog $what: standard output begins [$(head -n 1 "$tmp/out")]"
    else
      [ -s "$tmp/out" ] && fail "$prog $what: printed on standard output"
    fi
    [ "$(cat "$tmp/err")" = "$want_err" ] || fail "$prog $what: standard error [$(cat "$tmp/err")]"
  done

  # -h is --help; --version is three lines: name and version, copyright,
  # licence.
  cmp -s <("$bin" -h) <("$bin" --help) || fail "$prog: -h is not --help"
  "$bin" --version > "$tmp/v"
  [ "$(wc -l < "$tmp/v")" -eq 3 ] || fail "$prog --version: $(wc -l < "$tmp/v") lines"
  [ "$(sed -n 2p "$tmp/v")" = "Copyright (C) 2026 The QUIBELO developers" ] ||
    fail "$prog --version: copyright line [$(sed -n 2p "$tmp/v")]"
  [[ "$(sed -n 3p "$tmp/v")" == "Licence GPL-3.0-or-later "* ]] ||
    fail "$prog --version: licence line [$(sed -n 3p "$tmp/v")]"
  # The help tells the error form and the exit statuses.
  "$bin" --help | grep -qF "Try '$prog --help' for more information." ||
    fail "$prog --help does not show the usage error's form"
  "$bin" --help | grep -q "^Exit status: 0 done\|^Exit status: 0 the script ran" ||
    fail "$prog --help does not give the exit statuses"

  # An output that cannot be written: exit 1, said in the one form.
  if [ -w /dev/full ]; then
    for args in --help --version; do
      "$bin" "$args" > /dev/full 2> "$tmp/err"
      got=$?
      [ "$got" -eq 1 ] || fail "$prog $args to a full device: exit $got, not 1"
      grep -q "^$prog: cannot write standard output" "$tmp/err" ||
        fail "$prog $args to a full device: [$(cat "$tmp/err")]"
    done
  fi
done
[ $status -eq 0 ] && echo ok
exit $status
