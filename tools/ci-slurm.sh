#!/usr/bin/env bash
# A one-node Slurm cluster on localhost for a batch run through the Slurm back end:
#   tools/ci-slurm.sh [engine]          (as root; default engine build/engine/VESK_ROV8)
# Writes a small slurm.conf and a munge key in a temporary folder, starts munged,
# slurmctld and slurmd there (no systemd, no cgroups, ports 16817/16818), runs the example
# sheet in 4 shards with --backend slurm --wait and compares the merged files with the
# local back end's byte for byte. Stops its daemons and removes the folder at the end;
# the system's own munge key, configuration and daemons are not touched.
# Needs the Debian packages slurm-wlm, munge, parallel and python3.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "${1:-$repo/build/engine/VESK_ROV8}")
[ -x "$engine" ] || { echo "ci-slurm: no engine at $engine (build it first)"; exit 1; }
[ "$(id -u)" = 0 ] || { echo "ci-slurm: run as root (the node daemon starts jobs)"; exit 1; }
for prog in munged slurmctld slurmd sbatch sinfo parallel python3; do
  command -v "$prog" >/dev/null || {
    echo "ci-slurm: $prog is missing (apt-get install slurm-wlm munge parallel python3)"
    exit 1
  }
done

tmp=$(mktemp -d /tmp/vesk-slurm.XXXXXX)
chmod 755 "$tmp"
pids=()
stop() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  if [ $status != 0 ]; then
    for log in "$tmp"/*.log "$tmp"/*.out; do
      [ -f "$log" ] && { echo "--- $log"; tail -20 "$log"; }
    done
  fi
  rm -rf "$tmp"
  exit $status
}
trap stop EXIT
trap 'exit 1' INT TERM

node=$(hostname -s)
cpus=$(nproc)
mkdir -p "$tmp/state" "$tmp/spool" "$tmp/run"

# munge with its own key and socket.
dd if=/dev/urandom of="$tmp/munge.key" bs=1024 count=1 status=none
chmod 400 "$tmp/munge.key"
munged --force --foreground --key-file="$tmp/munge.key" --socket="$tmp/munge.socket" \
  --pid-file="$tmp/munged.pid" --seed-file="$tmp/munge.seed" --log-file="$tmp/munged.log" \
  >"$tmp/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$tmp/munge.socket" ] && break; sleep 0.1; done
[ -S "$tmp/munge.socket" ] || { echo "ci-slurm: munged did not start"; exit 1; }

export SLURM_CONF=$tmp/slurm.conf
cat > "$SLURM_CONF" <<EOF
ClusterName=vesk-ci
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=16817
SlurmdPort=16818
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge.socket
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/run/slurmctld.pid
SlurmdPidFile=$tmp/run/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=debug Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF

slurmctld -D -i -f "$SLURM_CONF" >"$tmp/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N "$node" -f "$SLURM_CONF" >"$tmp/slurmd.out" 2>&1 &
pids+=($!)
state=
for _ in $(seq 120); do
  state=$(sinfo -h -n "$node" -o %t 2>/dev/null || true)
  [ "$state" = idle ] && break
  sleep 0.5
done
[ "$state" = idle ] || { echo "ci-slurm: the node is not idle (state: ${state:-none})"; exit 1; }
echo "ci-slurm: node $node idle with $cpus CPUs"

# The example sheet in 4 shards, locally and through Slurm, in separate folders.
for where in local slurm; do
  mkdir -p "$tmp/$where"
  cp "$repo/data/Data/Example.vesk" "$repo/data/Model/Cu_Fathead_Minnow_1_1_01.dat" \
    "$repo/data/Model/VESK_Organic.db" "$tmp/$where/"
done
run=(--engine "$engine" --shards 4)
args=(Cu_Fathead_Minnow_1_1_01.dat Example.vesk /W /L /A4)
(cd "$tmp/local" && "$repo/tools/vesk-batch" "${run[@]}" --backend local "${args[@]}")
(cd "$tmp/slurm" && timeout 600 "$repo/tools/vesk-batch" "${run[@]}" --backend slurm --wait \
   "${args[@]}")
for f in Example.sim Example.det VESK.LOG; do
  cmp "$tmp/local/$f" "$tmp/slurm/$f" || { echo "ci-slurm: $f differs"; exit 1; }
done
echo "ci-slurm: the Slurm back end's files are those of the local back end"

# Without --wait the tool returns after submitting and names the jobs to follow.
mkdir -p "$tmp/nowait"
cp "$tmp/slurm/Cu_Fathead_Minnow_1_1_01.dat" "$tmp/slurm/VESK_Organic.db" \
  "$repo/data/Data/Example.vesk" "$tmp/nowait/"
out=$(cd "$tmp/nowait" && "$repo/tools/vesk-batch" "${run[@]}" --backend slurm "${args[@]}")
echo "$out"
jobs=$(sed -n 's/.*squeue -j \([0-9,]*\);.*/\1/p' <<<"$out")
[ -n "$jobs" ] || { echo "ci-slurm: no job ids printed"; exit 1; }
for _ in $(seq 600); do
  [ -z "$(squeue -h -j "$jobs" 2>/dev/null)" ] && break
  sleep 0.5
done
for f in Example.sim Example.det VESK.LOG; do
  cmp "$tmp/local/$f" "$tmp/nowait/$f" || { echo "ci-slurm: $f differs (no --wait)"; exit 1; }
done
echo "ci-slurm: the same files without --wait"

# A failed shard: told by the merge job, which writes nothing; the tool ends with status 1.
mkdir -p "$tmp/failed"
cp "$tmp/slurm/Cu_Fathead_Minnow_1_1_01.dat" "$tmp/slurm/VESK_Organic.db" "$tmp/failed/"
sed '28s/^\("[^"]*","[^"]*","[^"]*", *[^ ]* *[^ ]* *\)[^ ]*/\120./' \
  "$tmp/slurm/Example.vesk" > "$tmp/failed/Example.vesk"
set +e
out=$(cd "$tmp/failed" && timeout 600 "$repo/tools/vesk-batch" "${run[@]}" --backend slurm \
        --wait "${args[@]}" 2>&1)
status=$?
set -e
echo "$out"
if [ $status != 1 ] || ! grep -q 'observation 5 (site ' <<<"$out" ||
   [ -e "$tmp/failed/Example.sim" ]; then
  echo "ci-slurm: the failed shard was not told (status $status) or a result file was written"
  exit 1
fi
echo "ci-slurm: a failed shard is told and nothing is merged"
