# Checks on an installed tree rooted at $root with prefix /usr, shared by the
# install test and the Debian package test. Sourced; sets `failures`.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

id=org.quibelo.Quibelo
icon_sizes="16 22 24 32 48 64 128 256"

# check_layout ROOT HAS_GUI HAS_REPLAY VERSION
check_layout() {
  local root=$1 has_gui=$2 has_replay=$3 version=$4
  local usr=$root/usr share=$root/usr/share

  if [ "$has_replay" = 1 ]; then
    [ -x "$usr/bin/quibelo-replay" ] || fail "usr/bin/quibelo-replay missing or not executable"
    [ -f "$share/man/man1/quibelo-replay.1" ] || fail "man page not in share/man/man1"
    if [ -x "$usr/bin/quibelo-replay" ]; then
      local out
      if out=$("$usr/bin/quibelo-replay" --version 2>&1 </dev/null); then
        grep -qF "$version" <<<"$out" \
          || fail "installed quibelo-replay --version does not name $version: $out"
        echo "installed quibelo-replay --version: $out"
      else
        fail "installed quibelo-replay --version exited $?: $out"
      fi
    fi
  else
    [ ! -e "$share/man/man1/quibelo-replay.1" ] || fail "man page installed without quibelo-replay"
  fi

  if [ "$has_gui" = 1 ]; then
    [ -x "$usr/bin/quibelo" ] || fail "usr/bin/quibelo missing or not executable"
    local desktop=$share/applications/$id.desktop
    local metainfo=$share/metainfo/$id.metainfo.xml
    [ -f "$desktop" ] || fail "desktop entry missing"
    [ -f "$metainfo" ] || fail "metainfo missing"
    [ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "scalable icon missing"
    local size png
    for size in $icon_sizes; do
      png=$share/icons/hicolor/${size}x${size}/apps/$id.png
      if [ ! -f "$png" ]; then
        fail "icon ${size}x${size} missing"
      elif ! file -b "$png" | grep -q "^PNG image data, $size x $size,"; then
        fail "icon ${size}x${size} is not a ${size}x${size} PNG: $(file -b "$png")"
      fi
    done
    # The entry must launch the installed program and name the installed
    # icon, and the metainfo must point at the entry, or the desktop shows a
    # broken launcher or a generic icon.
    if [ -f "$desktop" ]; then
      local exec icon
      exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
      icon=$(sed -n 's/^Icon=//p' "$desktop")
      [ -n "$exec" ] && [ -x "$usr/bin/$exec" ] || fail "Exec=$exec is not an installed program"
      [ -n "$icon" ] && [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] \
        || fail "Icon=$icon names no installed icon"
      # Session files open in the window: the entry takes a file and names
      # the type that the installed shared-mime-info package defines.
      grep -q '^Exec=quibelo %f$' "$desktop" || fail "Exec does not take a file (%f)"
      local mime=$share/mime/packages/$id.xml
      grep -q '^MimeType=application/x-quibelo-session;$' "$desktop" \
        || fail "desktop entry names no session MIME type"
      [ -f "$mime" ] && grep -q '<mime-type type="application/x-quibelo-session">' "$mime" \
        && grep -q '<glob pattern="\*.quibelo"/>' "$mime" \
        || fail "session MIME type application/x-quibelo-session (*.quibelo) not installed"
    fi
    if [ -f "$metainfo" ]; then
      grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
        || fail "metainfo does not launch $id.desktop"
      grep -q "<release version=\"$version\"" "$metainfo" \
        || fail "metainfo has no release entry for $version"
    fi
  else
    [ ! -e "$share/applications/$id.desktop" ] || fail "desktop entry installed without the window"
  fi
}
