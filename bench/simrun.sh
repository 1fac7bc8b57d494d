# Sourced by the simulator benchmarks. One quibelo-sim run, its report to
# /dev/null: prints "spins wall_seconds cpu_seconds peak_kb", the spins and
# the wall seconds as quibelo-sim itself reports them.
#   simrun SCRATCH_DIR QUIBELO_SIM [OPTION...]
simrun() {
  local tmp=$1 bin=$2
  shift 2
  /usr/bin/time -f '%U %S %M' -o "$tmp/time" "$bin" --quiet "$@" >/dev/null 2>"$tmp/err"
  local line spins secs user sys kb
  line=$(grep ' spins in ' "$tmp/err")
  spins=${line%% spins in *}
  secs=${line#* spins in }; secs=${secs%% s *}
  read -r user sys kb < <(tail -n 1 "$tmp/time")
  echo "$spins $secs $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $kb"
}

# The Release build's quibelo-sim at BINARY, built there when missing.
#   simbuild BINARY
simbuild() {
  [ -x "$1" ] && return
  cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUIBELO_BUILD_GUI=OFF -DQUIBELO_BUILD_TESTS=OFF >/dev/null
  cmake --build build-rel --target quibelo-sim
}
