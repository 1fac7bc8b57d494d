#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under the address and
# undefined-behaviour sanitizers (build-fuzz) and runs each for SECONDS
# (default 60). Fails on the first finding: a crash, a sanitizer report, a
# broken invariant, a timeout or a leak; the input that caused it is kept in
# build-fuzz/artifacts/.
#
#   scripts/fuzz.sh [SECONDS]
#
# The corpora grow in build-fuzz/corpus/<target> and are reused by the next
# run; they start from fuzz/corpus/ and the replay test scripts.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz  # the fuzz preset's build directory

# The fuzz preset keeps asserts on (-O1 -g, no NDEBUG): the value series
# check their slot indices.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

mkdir -p "$build/artifacts" "$build/corpus/pipeline" "$build/corpus/replay"
cp -n fuzz/corpus/pipeline/* "$build/corpus/pipeline/"
cp -n fuzz/corpus/replay/* "$build/corpus/replay/"
if [ -d tests/replay/cases ]; then
  find tests/replay/cases -type f -size -64k | while read -r f; do
    cp -n "$f" "$build/corpus/replay/case-$(echo "$f" | md5sum | cut -c1-12)"
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The pipeline's inputs range from a few spins to ten sheets of them: its
# fuzzer schedules the quick ones more often (up to 30 times), so that a few
# long sessions in the corpus do not take most of the run.
declare -A extra=([pipeline]=-entropic_scale_per_exec_time=1 [replay]=)
status=0
for target in pipeline replay; do
  echo "== fuzzing $target for ${seconds}s"
  if ! "$build/fuzz/quibelo_fuzz_$target" -max_total_time="$seconds" -timeout=25 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      ${extra[$target]} "$build/corpus/$target" >"$build/fuzz-$target.log" 2>&1; then
    echo "FINDING in $target: see $build/fuzz-$target.log and $build/artifacts/"
    grep -E -m 20 'ERROR|runtime error|invariant broken|^[A-Za-z ]+: |SUMMARY|Test unit written' \
      "$build/fuzz-$target.log" || tail -30 "$build/fuzz-$target.log"
    status=1
  else
    grep -E 'DONE|number_of_executed_units|peak_rss' "$build/fuzz-$target.log" | tail -3
  fi
done
if [ "$status" -eq 0 ]; then echo "fuzz: 2 passed, 0 failed"; else echo "fuzz: failed"; fi
exit "$status"
