#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# the machine lacks. Does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  desktop-file-utils appstream dpkg-dev file librsvg2-bin groff-base lintian
  # the window: its chart, and the fonts its layout was measured with (every
  # face it draws: DejaVu's slanted faces are in fonts-dejavu-extra, and a
  # slant made up from the upright face is wider than the real one)
  qt6-charts-dev libqt6opengl6-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-comic-neue
  # quibelo-sim: its JSON, the digest of its shards; the shard test runs
  # them side by side
  nlohmann-json3-dev libssl-dev parallel
  # the Slurm recipe's test: a one-node cluster on localhost
  slurm-wlm munge
  # the web edition: the WebAssembly compiler, Node for its tools and for
  # quibelo-replay.js, and the headless browser its tests drive
  emscripten nodejs chromium chromium-driver python3-selenium
  # the soak test: each run's peak memory as the kernel accounts it
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm, which installs the web edition's browser-test packages (web/package.json):
# Debian's nodejs comes without it, other builds of Node bring their own.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
