#!/usr/bin/env bash
# Brings up a private one-node Slurm cluster (munged + slurmctld + slurmd) under a folder the caller
# gives, for the renderer's batch tests, and tears it down again. Nothing is installed as a system
# service and nothing is exported: every file, socket, port and pid belongs to DIR.
#
#   slurm-cluster.sh start DIR   prints "SLURM_CONF=DIR/etc/slurm.conf" on stdout once the node is
#                                idle; progress goes to stderr. Use it as:
#                                  export "$(slurm-cluster.sh start DIR)"
#   slurm-cluster.sh stop DIR    cancels the cluster's jobs and ends its processes by recorded pid.
#
# Needs (Debian): slurmctld slurmd slurm-client munge. Runs as root (SlurmUser=root).
# SLURM_CLUSTER_TIMEOUT (seconds, default 60) bounds each wait in start.
set -euo pipefail

TIMEOUT="${SLURM_CLUSTER_TIMEOUT:-60}"
# Set in the daemons' environment so that stop finds them (and what they fork and keep the variable)
# even when DIR/pids is gone or stale.
MARKER=SLURM_CLUSTER_SH_DIR

say() { echo "slurm-cluster: $*" >&2; }
die() { say "$*"; exit 1; }

# shellcheck source=processes.sh
source "$(dirname "$0")/processes.sh"

# Process name check before signalling, so that a recycled pid of a stale DIR/pids is left alone.
is_named() { [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]; }

# Our own pid and its ancestors, never to be signalled by the sweep below.
self_and_ancestors() {
  local p=$$
  while [ -n "$p" ] && [ "$p" != 0 ]; do
    echo "$p"
    p=$(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null | cut -d' ' -f2)
  done
}

# Processes of this cluster that are in no pid file: slurmstepd (it keeps DIR/log/slurmd.log open and
# does not inherit slurmd's environment), the daemons (marked through their environment), and all
# their descendants (the jobs' processes, whose working folder may be anywhere). Only files in the
# folders the cluster owns count, so that a caller holding e.g. DIR/test.log open is not hit.
cluster_pids() {
  local dir="$1" skip seeds
  skip=" $(self_and_ancestors | tr '\n' ' ') "
  # dir has no white space (start refuses it), so it is safe in these patterns.
  seeds=$( {
      grep -lzxF "$MARKER=$dir" /proc/[0-9]*/environ 2>/dev/null || true
      find /proc/[0-9]*/fd -maxdepth 1 \( -lname "$dir/log/*" -o -lname "$dir/spool/*" \
        -o -lname "$dir/state/*" -o -lname "$dir/munge/*" \) 2>/dev/null || true
    } | cut -d/ -f3 | sort -un)
  # Seeds plus all their descendants, from one pass over every process's parent pid.
  # cat, not awk on the files: mawk stops at a process that ended meanwhile.
  { cat /proc/[0-9]*/stat 2>/dev/null || true; } | awk -v seeds="$seeds" -v skip="$skip" '
    { s = $0; sub(/^.*\) /, "", s); split(s, f, " "); kids[f[2]] = kids[f[2]] " " $1 }
    END {
      n = split(seeds, q, "\n"); head = 1
      while (head <= n) {
        p = q[head++]
        if (p == "" || (p in seen)) continue
        seen[p] = 1
        if (index(skip, " " p " ") == 0) print p
        m = split(kids[p], k, " ")
        for (i = 1; i <= m; i++) q[++n] = k[i]
      }
    }' | sort -un
}

do_stop() {
  local dir="$1" name pid pids=()
  [ -d "$dir" ] || return 0
  # Cancel the jobs first while the controller still runs, so slurmstepd ends them cleanly. Only
  # when slurmctld lives: the clients retry a dead controller for many seconds.
  pid=$(awk '$1 == "slurmctld" { print $2 }' "$dir/pids" 2>/dev/null || true)
  if [ -f "$dir/etc/slurm.conf" ] && alive "$pid" && is_named "$pid" slurmctld; then
    local jobs
    mapfile -t jobs < <(SLURM_CONF="$dir/etc/slurm.conf" timeout 10 squeue -h -o %A 2>/dev/null | sort -u || true)
    if [ ${#jobs[@]} -gt 0 ]; then
      SLURM_CONF="$dir/etc/slurm.conf" timeout 10 scancel "${jobs[@]}" 2>/dev/null || true
      for _ in $(seq 1 50); do
        [ -z "$(SLURM_CONF="$dir/etc/slurm.conf" timeout 10 squeue -h -o %A 2>/dev/null || true)" ] && break
        sleep 0.2
      done
    fi
  fi
  # Slurm daemons before munged: they need munge to say goodbye to each other.
  for name in slurmd slurmctld; do
    pid=$(awk -v n="$name" '$1 == n { print $2 }' "$dir/pids" 2>/dev/null || true)
    if alive "$pid" && is_named "$pid" "$name"; then pids+=("$pid"); fi
  done
  end_pids 10 "${pids[@]}"
  # Leftover slurmstepd and their job processes. An orphaned slurmstepd ignores TERM while it waits
  # for its slurmd, hence the short grace.
  mapfile -t pids < <(cluster_pids "$dir")
  end_pids 3 "${pids[@]}"
  pid=$(awk '$1 == "munged" { print $2 }' "$dir/pids" 2>/dev/null || true)
  if alive "$pid" && is_named "$pid" munged; then end_pids 10 "$pid"; fi
  rm -f "$dir/pids"
}

# Waits up to TIMEOUT seconds for a command to succeed.
wait_for() {
  local what="$1"; shift
  for _ in $(seq 1 $(( TIMEOUT * 5 ))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  say "timed out after ${TIMEOUT}s waiting for $what"
  return 1
}

show_logs() {
  local f
  for f in "$1"/log/*; do
    [ -f "$f" ] || continue
    echo "----- $f" >&2
    tail -n 60 "$f" >&2
  done
}

# Starts a daemon in its own session, logs to a file, no inherited stdin/stdout (so that a caller's
# $(...) does not wait for it), and records its pid.
launch() {
  local dir="$1" name="$2"; shift 2
  env "$MARKER=$dir" setsid "$@" </dev/null >>"$dir/log/$name.out" 2>&1 &
  echo "$name $!" >>"$dir/pids"
}

on_start_exit() {
  local rc=$?
  if [ "$rc" -ne 0 ]; then show_logs "$dir"; do_stop "$dir"; fi
}

do_start() {
  # Global, since the EXIT trap that cleans up a failed start reads it.
  dir="$1"
  case "$dir" in *[[:space:]]*) die "DIR must not contain white space (slurm.conf cannot quote it)" ;; esac
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd -P)"
  if [ -f "$dir/pids" ]; then
    local n p
    while read -r n p; do
      alive "$p" && is_named "$p" "$n" && die "a cluster already runs in $dir (pid $p); stop it first"
    done <"$dir/pids"
    rm -f "$dir/pids"
  fi
  for cmd in munged slurmctld slurmd sinfo; do
    command -v "$cmd" >/dev/null 2>&1 || die "$cmd not found; apt-get install slurmctld slurmd slurm-client munge"
  done

  # A failed start leaves nothing running.
  trap on_start_exit EXIT

  rm -rf "$dir/state" "$dir/spool" "$dir/munge" "$dir/run" "$dir/log"
  mkdir -p "$dir"/{etc,state,spool,log,munge,run}
  # munged refuses a socket unless every folder above it is searchable by all ("execute
  # permissions for all required") and its own folder is not writable by others; -f below turns the
  # refusal into a warning (root clients reach the socket anyway), but keep DIR usable by all.
  chmod 711 "$dir" "$dir/munge"
  local d="$dir"
  while [ "$d" != / ]; do
    d="$(dirname "$d")"
    [ -n "$(find "$d" -maxdepth 0 -perm -o+x)" ] || say "note: $d is not searchable by others; only root can use this cluster"
  done

  # Own key: never the machine's /etc/munge/munge.key.
  dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
  chmod 400 "$dir/munge/munge.key"
  local sock="$dir/munge/munge.socket.2"
  # -F: stay in the foreground so the recorded pid is the daemon's (it then logs to stderr, i.e.
  # log/munged.out, and ignores --log-file); -f: go on past the permission checks above.
  launch "$dir" munged munged -F -f \
    --key-file="$dir/munge/munge.key" --socket="$sock" --pid-file="$dir/munge/munged.pid" \
    --seed-file="$dir/munge/munged.seed"
  # slurmctld and slurmd hang (rather than fail) when munge is not there: wait for it first.
  wait_for "munged socket $sock" test -S "$sock"
  if command -v munge >/dev/null 2>&1; then
    munge_ok() { munge -n -S "$sock" | unmunge -S "$sock"; }
    wait_for "a munge credential" munge_ok
  fi

  local node ctld_port slurmd_port mem_mb cpus
  node="$(hostname -s 2>/dev/null || true)"
  # slurmctld only runs where its short host name equals SlurmctldHost.
  [ -n "$node" ] || node=localhost
  ctld_port=$(free_port)
  slurmd_port=$(free_port "$ctld_port")
  cpus=$(nproc)
  # RealMemory a bit under what slurmd finds, or the node registers as invalid.
  mem_mb=$(awk '/^MemTotal:/ { printf "%d", $2 / 1024 * 0.9 }' /proc/meminfo)
  [ "$mem_mb" -gt 0 ] || mem_mb=1

  : >"$dir/etc/plugstack.conf"
  cat >"$dir/etc/slurm.conf" <<EOF
# Private single-node cluster written by slurm-cluster.sh. Nodes talk over 127.0.0.1, though
# slurmctld and slurmd listen on all addresses (Slurm has no bind-address setting for them).
ClusterName=batchtest
# The address in brackets spares a lookup of the host name.
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
# Our own munged, not the system's socket.
AuthInfo=socket=$sock
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
PlugStackConfig=$dir/etc/plugstack.conf
# No cgroups: plain /proc process tracking, no task containment, no accounting gatherer.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SwitchType=switch/none
MailProg=/bin/true
# Start jobs as soon as they are submitted; small kill grace so scancel is quick.
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
KillWait=5
NodeName=$node NodeAddr=127.0.0.1 NodeHostname=$node CPUs=$cpus RealMemory=$mem_mb State=UNKNOWN
PartitionName=debug Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF

  # -c: cold start, no jobs recovered from an earlier run in the same DIR.
  launch "$dir" slurmctld slurmctld -D -c -f "$dir/etc/slurm.conf"
  # -N: the node name is given, not guessed from the host name.
  launch "$dir" slurmd slurmd -D -c -N "$node" -f "$dir/etc/slurm.conf"

  node_idle() {
    local st
    st=$(SLURM_CONF="$dir/etc/slurm.conf" timeout 10 sinfo -h -N -n "$node" -o %t 2>/dev/null) || return 1
    [ "$st" = idle ]
  }
  if ! wait_for "node $node to be idle" node_idle; then
    SLURM_CONF="$dir/etc/slurm.conf" timeout 10 sinfo -N -l >&2 2>&1 || true
    exit 1
  fi
  trap - EXIT
  say "node $node idle; slurmctld on port $ctld_port, slurmd on port $slurmd_port"
  echo "SLURM_CONF=$dir/etc/slurm.conf"
}

start_or_stop "$@"
