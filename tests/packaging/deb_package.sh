#!/usr/bin/env bash
# Build the Debian package with cpack into a scratch directory and check its
# name, control fields, contents and computed dependencies; then unpack it
# into a scratch root and run the replay tool from there; lintian judges it.
# Usage: deb_package.sh BUILD_DIR SCRATCH VERSION HAS_GUI
set -uo pipefail
build=$1 scratch=$2 version=$3 has_gui=$4
. "$(dirname "$0")/layout_checks.sh"

rm -rf "$scratch"
mkdir -p "$scratch"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
fi

arch=$(dpkg --print-architecture)
deb=$scratch/out/quibelo_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
  echo "FAIL: expected $deb; cpack made:"
  ls "$scratch/out"
  exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quibelo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = misc ] || fail "Section is '$(field Section)'"
field Maintainer | grep -q '^[^<]\+ <[^@>]\+@[^>]\+>$' || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
synopsis=$(field Description | sed -n 1p)
extended=$(field Description | sed -n '2{s/^ *//;p}')
[ -n "$extended" ] || fail "Description has no extended text"
[ "${extended,,}" != "${synopsis,,}" ] || fail "extended Description repeats the synopsis"

depends=$(field Depends)
echo "Depends: $depends"
grep -q '\blibc6 (>= ' <<<"$depends" || fail "Depends lacks a versioned libc6"
grep -q '\blibstdc++6 (>= ' <<<"$depends" || fail "Depends lacks a versioned libstdc++6"
if [ "$has_gui" = 1 ]; then
  grep -q '\blibqt6widgets6\b' <<<"$depends" || fail "Depends lacks libqt6widgets6"
  # Qt Test belongs to the tests; the window must not pull it in.
  ! grep -q 'libqt6test' <<<"$depends" || fail "Depends names Qt Test: $depends"
  # Every face the window's layout was measured with, slanted ones included.
  for font in fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-comic-neue; do
    grep -q "\b$font\b" <<<"$depends" || fail "Depends lacks $font"
  done
elif grep -q libqt6 <<<"$depends"; then
  fail "Depends names Qt but the window is not packaged"
fi

# Every file shipped sits under /usr, none belongs to the build tree.
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
stray=$(grep -v '^\./usr\(/\|$\)\|^\./$' <<<"$listing")
[ -z "$stray" ] || fail "files outside /usr: $stray"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
check_layout "$root" "$has_gui" "$version"
# Shipped binaries are stripped.
for b in "$root"/usr/bin/*; do
  [ -e "$b" ] || continue
  file -b "$b" | grep -q 'not stripped' && fail "$(basename "$b") is not stripped"
done

# Debian's own checks, pedantic ones included: nothing at all may be
# reported. The program's own texts that lintian would correct are
# overridden in packaging/lintian-overrides, which the package ships.
# Its tags come on standard output; standard error has its own remarks (such
# as on running as root), shown when it fails.
if lintian_out=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" 2>"$scratch/lintian.err"); then
  [ -z "$lintian_out" ] || { echo "$lintian_out"; fail "lintian reports tags"; }
else
  echo "$lintian_out"
  cat "$scratch/lintian.err"
  fail "lintian reports errors, warnings, information or pedantic tags, or failed"
fi

echo "contents:"
dpkg-deb -c "$deb" | awk '{print $6}'
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
