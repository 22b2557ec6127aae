# Sourced by tests/cli/cluster.sh and bench/cluster-engines: real engines on
# this machine, as root, each with every file of its own in a folder it is
# given and listening on loopback only; stop_engines ends them by their pids.
# The caller defines fail MESSAGE.

engine_pids=()

stop_engines() {
  local pid
  for pid in "${engine_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${engine_pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  engine_pids=()
}

# wait_for SECONDS WHAT COMMAND...: until COMMAND succeeds, or fails.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || fail "no $what after ${seconds} s"
    sleep 0.2
  done
}

# start_ssh_hosts DIR: a private sshd on 127.0.0.1 and 127.0.0.2 that lets
# root in with a key of its own and gives sessions this PATH; exports
# PARALLEL_SSH, the ssh command GNU parallel then uses.
start_ssh_hosts() {
  local dir=$1 port host
  mkdir -p "$dir" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/id"
  cp "$dir/id.pub" "$dir/authorized_keys"
  port=$((20000 + RANDOM % 20000))
  cat >"$dir/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
ListenAddress 127.0.0.2
HostKey $dir/host_key
AuthorizedKeysFile $dir/authorized_keys
PidFile $dir/sshd.pid
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
SetEnv PATH=$PATH
EOF
  cat >"$dir/config" <<EOF
Host *
  Port $port
  IdentityFile $dir/id
  IdentitiesOnly yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  BatchMode yes
  LogLevel ERROR
EOF
  /usr/sbin/sshd -f "$dir/sshd_config" -E "$dir/sshd.log"
  wait_for 10 "sshd pid file" test -s "$dir/sshd.pid"
  engine_pids+=("$(cat "$dir/sshd.pid")")
  export PARALLEL_SSH="ssh -F $dir/config"
  for host in 127.0.0.1 127.0.0.2; do
    $PARALLEL_SSH "$host" true || fail "cannot reach $host over ssh (see $dir/sshd.log)"
  done
}

# start_slurm DIR: munged, slurmctld and slurmd for one node of this
# machine's cores; exports SLURM_CONF, which the Slurm commands then read.
start_slurm() {
  local dir=$1 port
  mkdir -p "$dir/munge" "$dir/state" "$dir/spool" "$dir/log"
  # munged needs a socket folder that everyone can enter.
  chmod 755 "$dir" "$dir/munge"
  head -c 1024 /dev/urandom >"$dir/munge.key"
  chmod 600 "$dir/munge.key"
  /usr/sbin/munged --force --socket="$dir/munge/socket" --key-file="$dir/munge.key" \
    --pid-file="$dir/munge/pid" --log-file="$dir/log/munged.log" --seed-file="$dir/munge/seed"
  engine_pids+=("$(cat "$dir/munge/pid")")
  port=$((40000 + RANDOM % 10000))
  cat >"$dir/slurm.conf" <<EOF
ClusterName=quillmar
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
# A requeued task waits cred_expire before it starts again (2 minutes by default).
AuthInfo=socket=$dir/munge/socket,cred_expire=10
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=main Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$dir/slurm.conf
  /usr/sbin/slurmctld -i
  wait_for 10 "slurmctld pid file" test -s "$dir/slurmctld.pid"
  engine_pids+=("$(cat "$dir/slurmctld.pid")")
  /usr/sbin/slurmd -N localhost
  wait_for 10 "slurmd pid file" test -s "$dir/slurmd.pid"
  engine_pids+=("$(cat "$dir/slurmd.pid")")
  node_idle() { [[ $(sinfo -h -N -o %t 2>/dev/null) == idle ]]; }
  wait_for 30 "an idle Slurm node (see $dir/log)" node_idle
}
