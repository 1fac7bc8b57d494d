#!/usr/bin/env bash
# Makes the pictures of QUIBELO that the README, the player's guide and the
# software centre show, from the real programs, into doc/:
#   screenshot-window.png             the window's Table page after a short game
#   screenshot-{carnet,options,chart,stats}.png   its other pages
#   screenshot-phone.png              the web edition on a phone (360x740)
# The window runs under Xvfb with openbox; the web page in headless Chromium.
# Builds the window (preset run) and the site (preset web) when needed.
# Run it again after a change to what a page shows; the pictures are kept
# small (256 colours, optimised).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh shots
scripts/deps.sh run
[ -f build-run/build.ninja ] || cmake --preset run >/dev/null
cmake --build --preset run
[ -f build-web/build.ninja ] || cmake --preset web >/dev/null
cmake --build --preset web --target quibelo_site

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# The same short game on both: the first numbers of an evening, with the
# Martingale, so that the memos, a proposed bet and the record sheet show.
game=$tmp/evening.quibelo
printf '# QUIBELO session\nprog:2 win:20 lose:30\n%s\n' \
  "24 26 2 16 32 31 25 19 30 22 13 32 8 18 8 6 16 34 9 19 6 4 21 30 35 6 22 27 20 13" > "$game"

# --- the window --------------------------------------------------------------
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1100x760x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
# A state folder of its own: no journal of the player's is offered or touched.
XDG_STATE_HOME=$tmp/state build-run/app/quibelo "$game" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name 'QUIBELO' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshots: the window did not open" >&2; exit 1; }
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 2
shoot_window() {
  import -window "$window" "$tmp/$1.png"
  pngquant --force --strip --speed 1 256 --output "doc/$1.png" "$tmp/$1.png"
  optipng -quiet -o5 "doc/$1.png"
}
shoot_window screenshot-window
# The other pages, backwards from the last tab: the record sheet, once it
# has the keyboard, keeps Ctrl+Tab for itself, so it comes last.
for page in stats chart options carnet; do
  xdotool key --window "$window" ctrl+shift+Tab
  sleep 1.5
  shoot_window "screenshot-$page"
done

# --- the web edition on a phone ---------------------------------------------
/usr/bin/python3 - "$game" "$tmp/phone.png" <<'PY'
import sys, time
sys.path.insert(0, 'web/tests')
from browser import Server, Browser, PHONE
from selenium.webdriver.common.by import By

numbers = open(sys.argv[1]).read().split('\n')[2].split()
server = Server('build-web/site').start()
browser = Browser(size=PHONE)
try:
    browser.load(server.url)
    for n in numbers[:12]:
        browser.driver.find_element(By.CSS_SELECTOR, f'.num[data-num="{n}"]').click()
    time.sleep(1)
    browser.driver.save_screenshot(sys.argv[2])
finally:
    browser.close()
    server.stop()
PY
pngquant --force --strip --speed 1 256 --output doc/screenshot-phone.png "$tmp/phone.png"
optipng -quiet -o5 doc/screenshot-phone.png
ls -l doc/screenshot-*.png
