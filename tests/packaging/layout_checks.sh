# Checks on an installed tree rooted at $root with prefix /usr, shared by the
# install test and the Debian package test. Sourced; sets `failures`.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

id=org.quibelo.quibelo
icon_sizes="16 22 24 32 48 64 128 256"

# A gzip file made reproducibly (gzip -9n: no name, no time stamp) whose
# content is sound.
check_gzipped() {
  local gz=$1 what=$2
  if [ ! -f "$gz" ]; then
    fail "$what missing"
  elif ! gzip -t "$gz" 2>/dev/null; then
    fail "$what is not a sound gzip file"
  elif ! file -b "$gz" | grep -q '^gzip compressed data, max compression, from Unix'; then
    fail "$what is not gzip -9n output: $(file -b "$gz")"
  elif file -b "$gz" | grep -qE 'was "|last modified'; then
    fail "$what records a name or time stamp: $(file -b "$gz")"
  fi
}

# check_layout ROOT HAS_GUI VERSION
check_layout() {
  local root=$1 has_gui=$2 version=$3
  local usr=$root/usr share=$root/usr/share man1=$root/usr/share/man/man1
  local doc=$root/usr/share/doc/quibelo

  [ -x "$usr/bin/quibelo-replay" ] || fail "usr/bin/quibelo-replay missing or not executable"
  check_gzipped "$man1/quibelo-replay.1.gz" "man page quibelo-replay.1.gz"
  [ ! -e "$man1/quibelo-replay.1" ] || fail "an uncompressed quibelo-replay.1 is installed"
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

  # The licence in Debian's machine-readable form, and the history whose
  # latest entry is this version.
  if [ -f "$doc/copyright" ]; then
    head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
      || fail "copyright is not in the machine-readable format"
    grep -q '^License: GPL-3.0-or-later$' "$doc/copyright" || fail "copyright does not name GPL-3.0-or-later"
  else
    fail "usr/share/doc/quibelo/copyright missing"
  fi
  check_gzipped "$doc/changelog.gz" "changelog.gz"
  if [ -f "$doc/changelog.gz" ]; then
    local logged
    logged=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
    [ "$logged" = "$version" ] || fail "the changelog's latest entry is '$logged', not $version"
  fi

  if [ "$has_gui" = 1 ]; then
    [ -x "$usr/bin/quibelo" ] || fail "usr/bin/quibelo missing or not executable"
    check_gzipped "$man1/quibelo.1.gz" "man page quibelo.1.gz"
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
      # The software centre lists what the package provides: every program
      # it installs and the session file type.
      local b
      for b in "$usr"/bin/*; do
        grep -q "<binary>$(basename "$b")</binary>" "$metainfo" \
          || fail "metainfo does not provide $(basename "$b")"
      done
      grep -q '<mediatype>application/x-quibelo-session</mediatype>' "$metainfo" \
        || fail "metainfo does not provide the session MIME type"
    fi
    # The player's guide, and every picture it shows beside it.
    if [ -f "$doc/guide.html" ]; then
      local img
      for img in $(grep -o '<img [^>]*src="[^"]*"' "$doc/guide.html" | sed 's/.*src="//; s/"$//'); do
        [ -f "$doc/$img" ] || fail "the guide shows $img, which is not installed beside it"
      done
    else
      fail "usr/share/doc/quibelo/guide.html missing"
    fi
  else
    [ ! -e "$share/applications/$id.desktop" ] || fail "desktop entry installed without the window"
    [ ! -e "$man1/quibelo.1.gz" ] || fail "the window's man page installed without the window"
  fi
}
