#!/usr/bin/env bash
# Installs, from Debian's packages, what one purpose needs and the machine
# lacks; does nothing when everything is already there.
#   scripts/deps.sh run    building the window and the two tools, and running
#                          the window (what ./run needs)
#   scripts/deps.sh web    building the web edition and serving it (./run --web)
#   scripts/deps.sh test   everything ./test builds and runs (the default)
#   scripts/deps.sh shots  what scripts/screenshots.sh adds to those two
#   scripts/deps.sh --list PURPOSE   prints the packages, one a line, and
#                                    installs nothing
# A player who only wants the window gets no browser, cluster manager,
# WebAssembly compiler or test framework.
set -euo pipefail

list=0
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
purpose=${1:-test}

# The compiler and the build tools every purpose uses.
BUILD=(cmake ninja-build g++)

RUN=(
  "${BUILD[@]}"
  # the window: Qt 6 Widgets and its chart
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-charts-dev libqt6opengl6-dev
  # the fonts its layout was measured with (every face it draws: DejaVu's
  # slanted faces are in fonts-dejavu-extra, and a slant made up from the
  # upright face is wider than the real one)
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-comic-neue
  # the guide (F1) and the web site open through the desktop's opener
  xdg-utils
  # quibelo-sim, configured with the window: its JSON, the digest of its shards
  nlohmann-json3-dev libssl-dev
)

WEB=(
  "${BUILD[@]}"
  # the WebAssembly compiler, Node for its tools and for quibelo-replay.js,
  # the site's icons, and the local server of ./run --web
  emscripten nodejs librsvg2-bin python3
)

TEST=(
  "${RUN[@]}" "${WEB[@]}"
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the packaging checks
  desktop-file-utils appstream dpkg-dev file librsvg2-bin groff-base lintian man-db
  # quibelo-sim's shard test runs shards side by side
  parallel
  # the Slurm recipe's test: a one-node cluster on localhost
  slurm-wlm munge
  # the web edition's browser tests
  chromium chromium-driver python3-selenium
)

SHOTS=(
  "${WEB[@]}"
  # a display without a screen, a window manager, a robot for its keys,
  # the grab and the shrinking of the pictures
  xvfb openbox xdotool x11-utils imagemagick pngquant optipng
  chromium chromium-driver python3-selenium
)

case $purpose in
  run) PACKAGES=("${RUN[@]}") ;;
  web) PACKAGES=("${WEB[@]}") ;;
  test) PACKAGES=("${TEST[@]}") ;;
  shots) PACKAGES=("${SHOTS[@]}") ;;
  *) echo "usage: scripts/deps.sh [run|web|test|shots]" >&2; exit 2 ;;
esac

if [ $list = 1 ]; then
  printf '%s\n' "${PACKAGES[@]}" | sort -u
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  [[ " ${missing[*]} " == *" $p "* ]] && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm installs the web edition's browser-test packages (web/package.json),
# which configuring the web build does: Debian's nodejs comes without it,
# other builds of Node bring their own.
if [ "$purpose" != run ]; then
  command -v npm >/dev/null || missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
