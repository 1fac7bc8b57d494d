#!/usr/bin/env bash
# The window's tests (the stress test included) under the address and
# undefined-behaviour sanitizers, offscreen, in build-asan-gui (preset asan-gui).
#
# Leak detection is off: Qt keeps process-lifetime allocations (font
# database, platform plugin, thread-local data) that LeakSanitizer reports at
# exit though they are not leaks of ours, and a suppression list would have
# to follow Qt's internals from release to release. Every other address
# error (use after free, overflow, double free) and all undefined behaviour
# still stop the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan-gui >/dev/null
cmake --build --preset asan-gui -j 2
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --preset asan-gui
