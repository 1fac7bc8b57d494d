#!/usr/bin/env bash
# The house's floors, lowest first: core/; engine/ and progressions/; the
# spin pipeline (pipeline/); the session layer (session/); the table
# (table/); and on top the front ends (the window in app/, replay/, sim/,
# the web module in web/), which never use one another. The statistics of
# the numbers (wheelstats/) use nothing of the house and sit on the ground
# floor beside core/.
#
# A folder uses only the folders beneath it, with one exception that the
# engine's design imposes: the dispatcher in engine/ hands each spin to the
# staking plans of progressions/, which themselves read the engine's
# records. That is the one arrow allowed to run back up.
#
# Every quoted include is resolved to the folder that holds the header, as
# the including target's include path does: its own folder first, then the
# folders of the libraries it links, which never include another front end's
# (a front end's header may share a name with a library's, like sim/'s
# session.h). Nothing beneath the front ends includes a toolkit header or a
# browser binding.
#   folder_layers.sh SOURCE_DIR
set -u
src=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

folders="core engine progressions pipeline session table wheelstats app replay sim web"
# The floor of a folder; front ends share the top floor.
floor() {
  case $1 in
    core | wheelstats) echo 0 ;;
    engine) echo 1 ;;
    progressions) echo 2 ;;
    pipeline) echo 3 ;;
    session) echo 4 ;;
    table) echo 5 ;;
    app | replay | sim | web) echo 6 ;;
  esac
}
# The one arrow allowed to run back up: the engine's dispatch to the plans.
allowed_up() { [ "$1" = engine ] && [ "$2" = progressions ]; }

# owners[header]: the folders that hold a header of that name.
declare -A owners
for d in $folders; do
  [ -d "$src/$d" ] || continue
  for h in $(cd "$src/$d" && ls *.h 2>/dev/null); do
    owners[$h]="${owners[$h]:-} $d"
  done
done
# The window's generated form header belongs to the window.
owners[ui_unit1.h]=app
# The folder that a file of folder $1 gets for header $2 ("" from outside):
# no other front end's folder is on its include path; of two libraries with
# the header, the include path lists the lower first.
resolve() {
  local d=$1 h=$2 best="" c
  for c in ${owners[$h]:-}; do
    if [ "$(floor "$c")" -eq 6 ] && [ "$c" != "$d" ]; then continue; fi
    if [ -z "$best" ] || [ "$(floor "$c")" -lt "$(floor "$best")" ]; then best=$c; fi
  done
  echo "$best"
}

declare -A arrows
for d in $folders; do
  [ -d "$src/$d" ] || continue
  mine=$(floor "$d")
  for f in $(cd "$src/$d" && ls *.h *.cpp 2>/dev/null); do
    while read -r header; do
      [ -f "$src/$d/$header" ] && continue
      theirs_dir=$(resolve "$d" "$header")
      if [ -z "$theirs_dir" ]; then
        [ -n "${owners[$header]:-}" ] && fail "$d/$f includes $header, which only another front end has"
        continue  # a library from outside the house
      fi
      theirs=$(floor "$theirs_dir")
      if [ "$theirs" -gt "$mine" ]; then
        arrows["$d -> $theirs_dir"]=1
        allowed_up "$d" "$theirs_dir" || fail "$d/$f includes $header ($theirs_dir/), a floor above it"
      fi
    done < <(sed -n 's/^#include "\(.*\)".*/\1/p' "$src/$d/$f")
    if [ "$mine" -lt 6 ]; then
      grep -qE '^#include <(Q|emscripten)' "$src/$d/$f" && fail "$d/$f includes a toolkit or browser header"
    fi
  done
done
if [ "${#arrows[@]}" -gt 1 ]; then
  fail "${#arrows[@]} arrows run back up: ${!arrows[*]}"
fi

# The libraries link the same way: nothing beneath the front ends links one.
for d in pipeline session table wheelstats; do
  [ -f "$src/$d/CMakeLists.txt" ] || continue
  grep -qE 'quibelo_replaylib|quibelo_simlib|quibelo_window|quibelo_module|Qt6' "$src/$d/CMakeLists.txt" &&
    fail "$d/CMakeLists.txt links a front end or the toolkit"
done
grep -qE 'quibelo_replaylib|quibelo_window' "$src/sim/CMakeLists.txt" && fail "sim/ links another front end"
grep -qE 'quibelo_replaylib' "$src/app/CMakeLists.txt" "$src/app/window.cmake" && fail "app/ links quibelo-replay's library"
[ $status -eq 0 ] && echo ok
exit $status
