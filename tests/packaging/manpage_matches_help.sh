#!/usr/bin/env bash
# The manual page and `quibelo-replay --help` must offer the same options
# (every option in one appears in the other) and the manual page must
# describe every script token that --help lists.
# Usage: manpage_matches_help.sh QUIBELO_REPLAY MANPAGE
set -uo pipefail
prog=$1 page=$2
help=$("$prog" --help) || { echo "FAIL: --help exited $?"; exit 1; }
man_text=$(groff -man -Tascii -P-cbou "$page") || { echo "FAIL: groff cannot render $page"; exit 1; }
options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
help_opts=$(options <<<"$help")
man_opts=$(options <<<"$man_text")
status=0
for o in $help_opts; do
  grep -qx -- "$o" <<<"$man_opts" || { echo "FAIL: $o is in --help but not in the manual page"; status=1; }
done
for o in $man_opts; do
  grep -qx -- "$o" <<<"$help_opts" || { echo "FAIL: $o is in the manual page but not in --help"; status=1; }
done
help_tokens=$(grep -oE '(^|[[:space:]])([a-z]+:[A-Z]+|reset-[a-z]+)\b' <<<"$help" | tr -d ' \t' | sort -u)
for t in $help_tokens; do
  grep -qF -- "$t" <<<"$man_text" || { echo "FAIL: token $t is in --help but not in the manual page"; status=1; }
done
[ -n "$help_opts" ] || { echo "FAIL: --help names no option"; status=1; }
echo "options: $(echo $help_opts)"
echo "tokens: $(echo $help_tokens)"
exit $status
