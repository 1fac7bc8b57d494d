#!/usr/bin/env bash
# The window's tests (the stress test included) under the address and
# undefined-behaviour sanitizers, offscreen, in build-asan-gui.
#
# Leak detection is off: Qt keeps process-lifetime allocations (font
# database, platform plugin, thread-local data) that LeakSanitizer reports at
# exit though they are not leaks of ours, and a suppression list would have
# to follow Qt's internals from release to release. Every other address
# error (use after free, overflow, double free) and all undefined behaviour
# still stop the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-asan-gui}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUIBELO_SANITIZE=ON \
  -DQUIBELO_BUILD_GUI=ON -DQUIBELO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j 2 --target tst_window tst_window_stress tst_session quibelo-replay
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -L window
