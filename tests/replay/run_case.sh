#!/usr/bin/env bash
# Runs one end-to-end case through quibelo-replay and compares standard
# output, standard error and the exit status with the case's expected files,
# byte for byte.
#   run_case.sh BINARY CASEDIR NAME
# CASEDIR/NAME.script is the script; NAME.out and NAME.err the expected
# outputs; NAME.args (optional) extra options; NAME.status (optional) the
# expected exit status, 0 when absent.
set -u
bin=$1 dir=$2 name=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

args=()
[ -f "$dir/$name.args" ] && read -r -a args < "$dir/$name.args"
want_status=0
[ -f "$dir/$name.status" ] && want_status=$(cat "$dir/$name.status")

# Run from the case's folder, so that messages name the script as
# NAME.script wherever the tree lies.
(cd "$dir" && "$bin" "${args[@]}" "$name.script") > "$tmp/out" 2> "$tmp/err"
status=$?

fail=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  fail=1
fi
if ! cmp -s "$tmp/out" "$dir/$name.out"; then
  echo "standard output differs (expected, then actual):"
  diff "$dir/$name.out" "$tmp/out"
  fail=1
fi
if ! cmp -s "$tmp/err" "$dir/$name.err"; then
  echo "standard error differs (expected, then actual):"
  diff "$dir/$name.err" "$tmp/err"
  fail=1
fi
exit $fail
