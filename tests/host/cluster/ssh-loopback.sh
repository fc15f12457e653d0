#!/usr/bin/env bash
# Brings up a private sshd on a free 127.0.0.1 port, with its own host key and its own client key,
# so that batch tests can reach "a remote render node" (e.g. GNU parallel -S) without touching the
# machine's sshd, keys or known_hosts. Everything lives in the folder the caller gives.
#
#   ssh-loopback.sh start DIR   prints the path of DIR/ssh_config once a login works; use it as
#                                 ssh -F "$(ssh-loopback.sh start DIR)" render-node CMD
#                                 parallel --will-cite --ssh "ssh -F DIR/ssh_config" -S render-node ...
#   ssh-loopback.sh stop DIR    ends that sshd and its sessions by recorded pid.
#
# Needs (Debian): openssh-server (sshd, ssh-keygen) and openssh-client.
# SSH_LOOPBACK_HOST (default render-node) names the Host alias; SSH_LOOPBACK_TIMEOUT (seconds,
# default 30) bounds the wait for the first login.
set -euo pipefail

ALIAS="${SSH_LOOPBACK_HOST:-render-node}"
TIMEOUT="${SSH_LOOPBACK_TIMEOUT:-30}"

say() { echo "ssh-loopback: $*" >&2; }
die() { say "$*"; exit 1; }

# shellcheck source=processes.sh
source "$(dirname "$0")/processes.sh"

do_stop() {
  local dir="$1" pid pids=()
  pid=$(awk '$1 == "sshd" { print $2 }' "$dir/pids" 2>/dev/null || true)
  [ -n "$pid" ] || pid=$(cat "$dir/sshd.pid" 2>/dev/null || true)
  # Only a live sshd: a stale pid file's number may belong to something else by now.
  if alive "$pid" && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = sshd ]; then
    mapfile -t pids < <(descendants "$pid")
    end_pids 10 "$pid" "${pids[@]}"
  fi
  rm -f "$dir/pids" "$dir/sshd.pid"
}

on_start_exit() {
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    if [ -f "$dir/sshd.log" ]; then tail -n 40 "$dir/sshd.log" >&2; fi
    do_stop "$dir"
  fi
}

do_start() {
  # Global, since the EXIT trap that cleans up a failed start reads it.
  dir="$1"
  case "$dir" in *[[:space:]]*) die "DIR must not contain white space (the configs do not quote it)" ;; esac
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd -P)"
  local pid
  pid=$(cat "$dir/sshd.pid" 2>/dev/null || true)
  if alive "$pid" && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = sshd ]; then
    die "an sshd already runs for $dir (pid $pid); stop it first"
  fi
  [ -x /usr/sbin/sshd ] || die "/usr/sbin/sshd not found; apt-get install openssh-server"
  command -v ssh >/dev/null 2>&1 || die "ssh not found; apt-get install openssh-client"

  trap on_start_exit EXIT

  # sshd refuses to start without its privilege separation folder; the Debian package makes it
  # only from its service unit, which we do not run.
  mkdir -p /run/sshd
  chmod 755 /run/sshd

  rm -f "$dir"/ssh_host_ed25519_key* "$dir"/id_ed25519* "$dir"/known_hosts "$dir"/authorized_keys
  ssh-keygen -q -t ed25519 -N '' -C "$ALIAS-host" -f "$dir/ssh_host_ed25519_key"
  ssh-keygen -q -t ed25519 -N '' -C "$ALIAS-client" -f "$dir/id_ed25519"
  cp "$dir/id_ed25519.pub" "$dir/authorized_keys"
  # Keyed on the alias (HostKeyAlias below), so the entry holds whatever port we get.
  echo "$ALIAS $(cut -d' ' -f1,2 "$dir/ssh_host_ed25519_key.pub")" >"$dir/known_hosts"

  local port user
  port=$(free_port)
  user="$(id -un)"
  cat >"$dir/sshd_config" <<EOF
# Private loopback sshd written by ssh-loopback.sh.
Port $port
ListenAddress 127.0.0.1
HostKey $dir/ssh_host_ed25519_key
AuthorizedKeysFile $dir/authorized_keys
PidFile $dir/sshd.pid
# The test folder may be group-writable or under /tmp; its keys are throw-away.
StrictModes no
# No PAM: no system login stack, no session modules that want a full system.
UsePAM no
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowUsers $user
X11Forwarding no
PrintMotd no
PrintLastLog no
# parallel opens one connection per job slot at once.
MaxStartups 100
MaxSessions 100
AcceptEnv LANG LC_*
EOF
  # Without PAM, sshd still refuses a locked account (password field starting with '!') and a user
  # without a valid shell, even with a good key.
  /usr/sbin/sshd -t -f "$dir/sshd_config"

  cat >"$dir/ssh_config" <<EOF
Host $ALIAS
  HostName 127.0.0.1
  Port $port
  User $user
  IdentityFile $dir/id_ed25519
  IdentitiesOnly yes
  HostKeyAlias $ALIAS
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
  LogLevel ERROR
EOF
  chmod 600 "$dir/ssh_config"

  # sshd needs an absolute path to re-exec itself; -D -e keeps it in the foreground logging to a
  # file, and setsid keeps it out of the caller's terminal signals. No inherited stdout, so that a
  # caller's $(...) returns.
  setsid /usr/sbin/sshd -f "$dir/sshd_config" -D -e </dev/null >>"$dir/sshd.log" 2>&1 &
  echo "sshd $!" >"$dir/pids"

  local ok=0
  for _ in $(seq 1 $(( TIMEOUT * 5 ))); do
    if ssh -F "$dir/ssh_config" -o ConnectTimeout=5 "$ALIAS" true </dev/null >/dev/null 2>&1; then ok=1; break; fi
    alive "$(awk '{ print $2 }' "$dir/pids")" || break
    sleep 0.2
  done
  if [ "$ok" != 1 ]; then
    ssh -F "$dir/ssh_config" -o ConnectTimeout=5 "$ALIAS" true </dev/null >&2 2>&1 || true
    die "no login to $ALIAS within ${TIMEOUT}s"
  fi
  trap - EXIT
  say "sshd on 127.0.0.1:$port; host alias $ALIAS"
  echo "$dir/ssh_config"
}

start_or_stop "$@"
