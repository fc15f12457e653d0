# Process and port helpers the cluster scripts share; sourced, not run. The sourcing script defines
# say and die, which speak in its own name, and do_start and do_stop, which start_or_stop runs.

# A TCP port nothing listens on (any address), from the high range, not one of the given ones.
free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$(( 20000 + RANDOM % 40000 ))
    case " $* " in *" $p "*) continue ;; esac
    if command -v ss >/dev/null 2>&1; then
      [ -z "$(ss -Htln "sport = :$p" 2>/dev/null)" ] && { echo "$p"; return 0; }
    elif ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"; return 0
    fi
  done
  die "no free port found"
}

# A zombie counts as ended: here pid 1 reaps orphans late, and kill -0 still succeeds on them.
alive() {
  [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null || return 1
  [ "$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" != Z ]
}

# end_pids SECONDS PID...: TERM, wait up to SECONDS, then KILL.
end_pids() {
  local grace="$1" p live; shift
  [ $# -gt 0 ] || return 0
  kill -TERM "$@" 2>/dev/null || true
  for _ in $(seq 1 $(( grace * 5 ))); do
    live=0
    for p in "$@"; do alive "$p" && live=1; done
    [ "$live" = 0 ] && return 0
    sleep 0.2
  done
  for p in "$@"; do alive "$p" && { say "pid $p ignored TERM, killing"; kill -KILL "$p" 2>/dev/null || true; }; done
  sleep 0.2
}

# Children, grandchildren... of a pid (the per-connection sshd processes and their sessions).
descendants() {
  local p
  # cat, not awk on the files: mawk stops at a process that ended meanwhile.
  for p in $({ cat /proc/[0-9]*/stat 2>/dev/null || true; } |
               awk -v pp="$1" '{ s = $0; sub(/^.*\) /, "", s); split(s, f, " "); if (f[2] == pp) print $1 }'); do
    echo "$p"
    descendants "$p"
  done
}


usage() { echo "usage: $0 start DIR | stop DIR" >&2; exit 2; }

# The scripts' command line: start DIR (DIR new or empty) or stop DIR (nothing when DIR is gone).
start_or_stop() {
  [ $# -eq 2 ] || usage
  case "$1" in
    start) do_start "$2" ;;
    stop) if [ -d "$2" ]; then do_stop "$(cd "$2" && pwd -P)"; fi ;;
    *) usage ;;
  esac
}
