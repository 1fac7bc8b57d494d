#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR, then check what landed where.
# Usage: install_layout.sh BUILD_DIR SCRATCH VERSION HAS_GUI
set -uo pipefail
build=$1 scratch=$2 version=$3 has_gui=$4
. "$(dirname "$0")/layout_checks.sh"

rm -rf "$scratch"
mkdir -p "$scratch"
if ! DESTDIR=$scratch cmake --install "$build" --prefix /usr >"$scratch.log" 2>&1; then
  cat "$scratch.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi
# Nothing may escape the prefix.
stray=$(cd "$scratch" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$stray" ] || fail "installed outside /usr: $stray"

check_layout "$scratch" "$has_gui" "$version"
echo "installed files:"
(cd "$scratch" && find . -type f | sort)
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
