#!/usr/bin/env bash
# Every manual page in the folder has the sections a reader of a manual
# looks for, in the order man-pages(7) gives them.
# Usage: manpage_sections.sh DIR
set -uo pipefail
dir=$1
want=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO")
status=0 pages=0
for page in "$dir"/*.1; do
  [ -e "$page" ] || continue
  pages=$((pages + 1))
  mapfile -t have < <(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$page")
  at=-1
  for section in "${want[@]}"; do
    found=-1
    for i in "${!have[@]}"; do [ "${have[$i]}" = "$section" ] && found=$i && break; done
    if [ "$found" -lt 0 ]; then
      echo "FAIL: $(basename "$page") has no $section"; status=1
    elif [ "$found" -lt "$at" ]; then
      echo "FAIL: $(basename "$page"): $section comes too early"; status=1
    else
      at=$found
    fi
  done
done
[ "$pages" -gt 0 ] || { echo "FAIL: no manual page in $dir"; status=1; }
exit $status
