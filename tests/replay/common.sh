# Shared by the replay test scripts: a scratch folder removed on exit, and
# check WHAT EXPECTED ACTUAL, which reports a mismatch and marks the run
# failed (the script ends with `exit $fail`).
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
check() {
  if [ "$2" != "$3" ]; then
    echo "$1: expected [$2], got [$3]"
    fail=1
  fi
}
