#!/usr/bin/env bash
# The Slurm recipe of doc/sim.md, run for real: a one-node Slurm cluster on
# localhost (Debian's slurm-wlm and munge, everything in a temporary
# folder, no cgroups), its job-array script submitted as the page
# prints it with four shards of a small run, its merge job after it,
# and the merged result compared byte for byte with the unsharded run. The
# daemons it started are stopped on every way out.
#
# Usage: slurm_recipe.sh doc/sim.md QUIBELO_SIM
#
# A broken recipe fails on every machine: the page's script and merge are
# read and checked before anything else. A machine that cannot host Slurm's
# daemons (not root, no munge or Slurm installed, no cgroup file system at
# /sys/fs/cgroup, as in a container or a chroot) skips the rest, exit 77,
# saying why; one that can must run the recipe to the end.
set -uo pipefail
readme=$1 sim=$2
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

# --- the recipe, from the page -----------------------------------------------
# The job script: the indented block that starts with #!/bin/bash in the
# section on Slurm; the merge: the indented line that submits it.
recipe=$(mktemp)
trap 'rm -f "$recipe"' EXIT
awk '/^    #!\/bin\/bash$/ {on = 1} on && !/^    / {exit} on {print substr($0, 5)}' "$readme" > "$recipe"
grep -q '^#SBATCH --array=' "$recipe" || fail "no job-array script in $readme"
grep -q 'quibelo-sim "\$@"' "$recipe" || fail "the page's script does not run quibelo-sim: $(cat "$recipe")"
bash -n "$recipe" 2>/dev/null || fail "the page's script is not valid shell: $(bash -n "$recipe" 2>&1)"
merge=$(grep -m1 '^    sbatch --dependency=afterok:\$jobid ' "$readme" | sed 's/^    //')
[ -n "$merge" ] || fail "no merge job in $readme"
grep -q "quibelo-sim merge" <<<"$merge" || fail "the page's merge job does not run quibelo-sim merge: $merge"
bash -n <<<"$merge" 2>/dev/null || fail "the page's merge job is not valid shell: $merge"

# --- can this machine host the daemons? ----------------------------------------
[ "$(id -u)" -eq 0 ] || skip "the cluster test starts Slurm's daemons as root"
PATH=$PATH:/usr/sbin
command -v munged >/dev/null || skip "munge is not installed (scripts/deps.sh installs it)"
for tool in slurmctld slurmd sbatch squeue scontrol sinfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh installs slurm-wlm)"
done
# slurmd needs a cgroup file system (version 2, or version 1's tmpfs of
# controllers) mounted at /sys/fs/cgroup, even with cgroups unused.
cgroupfs=$(stat -f -c %T /sys/fs/cgroup 2>/dev/null)
case $cgroupfs in
  cgroup2fs) ;;
  tmpfs) grep -Eq '^[^ ]+ /sys/fs/cgroup/[^ ]+ cgroup ' /proc/mounts ||
           skip "no cgroup controller is mounted under /sys/fs/cgroup (slurmd cannot start)" ;;
  *) skip "no cgroup file system is mounted on /sys/fs/cgroup (slurmd cannot start)" ;;
esac

tmp=$(mktemp -d /tmp/quibelo-slurm.XXXXXX)
chmod 711 "$tmp"  # munged wants its socket's folder searchable by all
mv "$recipe" "$tmp/sim.sbatch"
pids=()
stop() {
  # The daemons this test started, by their process ids, and nothing else.
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap stop EXIT
trap 'exit 1' INT TERM

# --- a one-node cluster --------------------------------------------------------
# A port nothing listens on, so that the test's cluster never meets another.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 30000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}
ctld_port=$(free_port)
until slurmd_port=$(free_port); [ "$slurmd_port" != "$ctld_port" ]; do :; done
host=$(hostname -s)
cpus=$(nproc)
mkdir -p "$tmp/state" "$tmp/spool" "$tmp/work"
dd if=/dev/urandom of="$tmp/munge.key" bs=1024 count=1 status=none
chmod 400 "$tmp/munge.key"
cat > "$tmp/slurm.conf" <<EOF
ClusterName=quibelo-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge.sock
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MailProg=/bin/true
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=quibelo Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$tmp/slurm.conf

munged --foreground --force --key-file="$tmp/munge.key" --socket="$tmp/munge.sock" \
  --pid-file="$tmp/munged.pid" --log-file="$tmp/munged.log" --seed-file="$tmp/munged.seed" \
  > "$tmp/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$tmp/munge.sock" ] && break; sleep 0.1; done
[ -S "$tmp/munge.sock" ] || fail "munged did not start: $(cat "$tmp/munged.out")"

slurmctld -D -i -f "$tmp/slurm.conf" > "$tmp/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$tmp/slurm.conf" -N "$host" > "$tmp/slurmd.out" 2>&1 &
pids+=($!)
up=0
for _ in $(seq 150); do
  if sinfo -h -N -o '%T' 2>/dev/null | grep -Eq '^(idle|mixed|allocated)'; then up=1; break; fi
  sleep 0.2
done
# A host whose limits the checks above did not see: slurmd says so.
if [ $up -eq 0 ] && grep -qs "No filesystem mounted on /sys/fs/cgroup" "$tmp/slurmd.out" "$tmp/slurmd.log"; then
  skip "slurmd finds no cgroup file system on /sys/fs/cgroup"
fi
[ $up -eq 1 ] || fail "the cluster did not come up: $(sinfo -N 2>&1); $(tail -n 5 "$tmp/slurmctld.log" "$tmp/slurmd.log" 2>&1)"

# --- the recipe ----------------------------------------------------------------
# quibelo-sim as the jobs find it on PATH (sbatch passes the environment on).
mkdir -p "$tmp/bin"
ln -s "$(realpath "$sim")" "$tmp/bin/quibelo-sim"
export PATH=$tmp/bin:$PATH
run=(--sessions 2000 --spins 300 --seed 19 --bankroll 200 --stop-win 25)
cd "$tmp/work"
cp "$tmp/sim.sbatch" .
jobid=$(sbatch --parsable --array=1-4 --cpus-per-task=1 sim.sbatch "${run[@]}") ||
  fail "sbatch refused the page's script: $jobid"
eval "$merge" > "$tmp/merge-submit.out" 2>&1 || fail "the page's merge job was refused: $(cat "$tmp/merge-submit.out")"
done=0
for _ in $(seq 600); do
  if [ -z "$(squeue -h -o %i 2>/dev/null)" ]; then done=1; break; fi
  sleep 0.5
done
[ $done -eq 1 ] || fail "the jobs did not finish in 5 minutes: $(squeue 2>&1)"

# --- what it made ----------------------------------------------------------------
status=0
for i in 1 2 3 4; do
  [ -s "shard$i.json" ] || { echo "FAIL: no shard$i.json: $(cat "shard-$i.log" 2>/dev/null)"; status=1; }
done
quibelo-sim "${run[@]}" --quiet > "$tmp/whole.table" 2>/dev/null || fail "the unsharded run exited $?"
[ -s result.txt ] || { echo "FAIL: the merge job left no result.txt"; status=1; }
if ! cmp -s "$tmp/whole.table" result.txt; then
  echo "FAIL: the merged result differs from the unsharded run"
  diff "$tmp/whole.table" result.txt | head -20
  status=1
fi
# Every daemon stopped: none of those started here is left.
stop
trap - EXIT
for pid in "${pids[@]}"; do
  kill -0 "$pid" 2>/dev/null && { echo "FAIL: daemon $pid still running after the test"; status=1; }
done
[ $status -eq 0 ] && echo "ok: 4 shards on Slurm (job $jobid), merged by a dependent job, equal the whole run"
exit $status
