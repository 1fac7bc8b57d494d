#!/usr/bin/env bash
# Each folder uses only the folders beneath it: core/, then engine/ with
# progressions/, then the pipeline in app/, then session/, then the front
# ends (the window in app/, replay/, sim/), which never use one another.
# Nothing in session/ or beneath it includes a toolkit header.
#   folder_layers.sh SOURCE_DIR
set -u
src=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

# The layer of a source file; the front ends each have a layer name of
# their own, at the same height.
layer_of() {
  case $1 in
    core/*) echo 0 ;;
    engine/* | progressions/*) echo 1 ;;
    app/pipeline.*) echo 2 ;;
    session/*) echo 3 ;;
    app/*) echo 4window ;;
    replay/*) echo 4replay ;;
    sim/*) echo 4sim ;;
  esac
}

files=$(cd "$src" && ls core/* engine/* progressions/* app/* session/* replay/* sim/* |
        grep -E '\.(h|cpp)$')
for f in $files; do
  mine=$(layer_of "$f")
  while read -r header; do
    # A quoted include is found beside the file first, else in the folder
    # that holds it (generated ui_*.h belongs to the window).
    if [ -f "$src/$(dirname "$f")/$header" ]; then
      continue
    fi
    case $header in ui_*.h) owner=app/unit1.ui ;; *)
      owner=$(cd "$src" && ls core/"$header" engine/"$header" progressions/"$header" \
                app/"$header" session/"$header" replay/"$header" sim/"$header" 2>/dev/null | head -n 1) ;;
    esac
    [ -n "$owner" ] || continue  # a header of a library from outside
    theirs=$(layer_of "$owner")
    if [ "${theirs:0:1}" -gt "${mine:0:1}" ] || { [ "${theirs:0:1}" = 4 ] && [ "$theirs" != "$mine" ]; }; then
      fail "$f includes $header ($owner), a folder above it"
    fi
  done < <(sed -n 's/^#include "\(.*\)".*/\1/p' "$src/$f")
  if [ "${mine:0:1}" -lt 4 ] && grep -qE '^#include <Q' "$src/$f"; then
    fail "$f includes a toolkit header"
  fi
done

# The libraries link the same way: the session layer links no front end.
for lib in quibelo_replaylib quibelo_simlib quibelo_window Qt6; do
  grep -q "$lib" "$src/session/CMakeLists.txt" && fail "session/CMakeLists.txt links $lib"
done
grep -qE 'quibelo_replaylib|quibelo_window' "$src/sim/CMakeLists.txt" && fail "sim/ links another front end"
grep -qE 'quibelo_replaylib' "$src/app/CMakeLists.txt" "$src/app/window.cmake" && fail "app/ links quibelo-replay's library"
[ $status -eq 0 ] && echo ok
exit $status
