#!/usr/bin/env bash
# The packages each purpose installs (scripts/deps.sh): a player who only
# wants the window gets no browser, cluster manager, WebAssembly compiler,
# test framework or packaging checker, and ./test gets everything the other
# purposes get.
# Usage: deps_purposes.sh SOURCE_DIR
set -uo pipefail
deps=$1/scripts/deps.sh
status=0
fail() { echo "FAIL: $*"; status=1; }
run=$(bash "$deps" --list run) || fail "deps.sh --list run exited $?"
web=$(bash "$deps" --list web) || fail "deps.sh --list web exited $?"
test=$(bash "$deps" --list test) || fail "deps.sh --list test exited $?"
[ -n "$run" ] || fail "the run purpose installs nothing"
for p in chromium chromium-driver firefox-esr slurm-wlm munge emscripten nodejs npm clang \
         libgtest-dev libgmock-dev libbenchmark-dev lintian python3-selenium parallel; do
  grep -qx -- "$p" <<<"$run" && fail "./run would install $p"
done
for p in chromium slurm-wlm libgtest-dev; do
  grep -qx -- "$p" <<<"$web" && fail "./run --web would install $p"
done
for p in $run $web; do
  grep -qx -- "$p" <<<"$test" || fail "$p is in a purpose but not in ./test's"
done
bash "$deps" --list nonsense >/dev/null 2>&1 && fail "an unknown purpose is accepted"
echo "run: $(echo $run)"
exit $status
