#!/usr/bin/env bash
# The README's recipes for many machines, run on real engines: a one-node Slurm cluster renders a
# list of 12 files with scripts/slurm/render-array.sbatch, once whole and once cancelled part-way and
# submitted again; GNU parallel renders it over ssh with scripts/parallel/render-over-ssh.sh. Every
# output must be byte for byte the local batch's, every file rendered once.
#
#   render-on-many-machines.sh slurm|parallel TOOL BUNDLE
set -euo pipefail

engine="$1"
tool="$2"
bundle="$3"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
work="$(mktemp -d)"
chmod 711 "$work" # munge wants every folder above its socket searchable
started=""
cleanup() {
  case "$started" in
    slurm) "$here/slurm-cluster.sh" stop "$work/cluster" || true ;;
    ssh) "$here/ssh-loopback.sh" stop "$work/ssh" || true ;;
  esac
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

# 12 short stereo WAVs of noise, one of them with a space in its name, listed one a line.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
mkdir "$work/takes"
for i in $(seq 1 12); do
  name="$work/takes/take $i.wav"
  [ "$i" -gt 1 ] && name="$work/takes/take$i.wav"
  bytes=$((12000 * 4))
  { printf 'RIFF'; le32 $((bytes + 36)); printf 'WAVEfmt '; le32 16; le16 1; le16 2; le32 48000; le32 192000
    le16 4; le16 16; printf 'data'; le32 "$bytes"; head -c "$bytes" /dev/urandom; } > "$name"
  printf '%s\n' "$name" >> "$work/list.txt"
done

# What one machine renders, to compare with.
"$tool" --bundle "$bundle" --quiet --files-from "$work/list.txt" --output-dir "$work/local"

# Every output there and the same as the local batch's; no input rendered twice in these reports.
check_outputs() {
  local folder="$1"; shift
  local count
  count=$(find "$folder" -name '*-ombrel.wav' | wc -l)
  [ "$count" -eq 12 ] || fail "$folder holds $count outputs, not 12"
  for expected in "$work"/local/*-ombrel.wav; do
    cmp -s "$expected" "$folder/$(basename "$expected")" || fail "$(basename "$expected") differs from the local render"
  done
  local twice
  twice=$(cat "$@" | awk -F '\t' '$3 == "rendered" { print $1 }' | sort | uniq -d)
  [ -z "$twice" ] || fail "rendered twice: $twice"
  [ -z "$(find "$folder" -name '.*')" ] || fail "hidden files left in $folder"
}

# Waits for the cluster's queue to empty, or fails after a minute.
wait_for_queue() {
  for _ in $(seq 1 600); do
    local queue
    queue=$(squeue -h) || fail "squeue failed"
    [ -z "$queue" ] && return 0
    sleep 0.1
  done
  fail "the array did not finish: $(squeue)"
}

case "$engine" in
  slurm)
    export "$("$here/slurm-cluster.sh" start "$work/cluster")"
    started=slurm
    export OMBREL_RENDER="$tool"

    # The whole list as an array of 4 tasks.
    sbatch -D "$work" --array=1-4 "$root/scripts/slurm/render-array.sbatch" "$work/list.txt" "$work/array" --bundle "$bundle" > /dev/null
    wait_for_queue
    check_outputs "$work/array" "$work"/array/report-*.tsv
    [ "$(cat "$work"/array/report-*.tsv | wc -l)" -eq 12 ] || fail "the reports do not hold 12 lines"

    # Cancelled after its first task of four, one at a time, then submitted again as it was.
    job=$(sbatch -D "$work" --parsable --array=1-4%1 "$root/scripts/slurm/render-array.sbatch" "$work/list.txt" "$work/resumed" --bundle "$bundle")
    for _ in $(seq 1 600); do
      ls "$work"/resumed/report-*.tsv > /dev/null 2>&1 && break
      sleep 0.1
    done
    scancel "$job"
    wait_for_queue
    done_before=$(find "$work/resumed" -name '*-ombrel.wav' | wc -l)
    [ "$done_before" -lt 12 ] || fail "the cancelled array had already rendered everything"
    sbatch -D "$work" --array=1-4 "$root/scripts/slurm/render-array.sbatch" "$work/list.txt" "$work/resumed" --bundle "$bundle" > /dev/null
    wait_for_queue
    check_outputs "$work/resumed" "$work"/resumed/report-*.tsv
    skipped=$(cat "$work"/resumed/report-*.tsv | awk -F '\t' '$3 == "skipped"' | wc -l)
    [ "$skipped" -ge "$done_before" ] || fail "the second submission skipped $skipped of the $done_before files already there"
    echo "slurm: 12 files in an array of 4, and again after a scancel: $done_before done before, $skipped skipped after"
    ;;

  parallel)
    config=$("$here/ssh-loopback.sh" start "$work/ssh")
    started=ssh
    mkdir -p "$work/home"
    echo "2/render-node" > "$work/logins"
    (cd "$work" && HOME="$work/home" OMBREL_RENDER="$tool" PARALLEL_SSH="ssh -F $config" \
       "$root/scripts/parallel/render-over-ssh.sh" "$work/logins" "$work/list.txt" "$work/remote" --bundle "$bundle")
    check_outputs "$work/remote" "$work/remote/report.tsv"
    [ "$(awk -F '\t' '$3 == "rendered"' "$work/remote/report.tsv" | wc -l)" -eq 12 ] || fail "the report does not say 12 files rendered"
    echo "parallel: 12 files over ssh, the same as the local batch"
    ;;

  *)
    echo "usage: $0 slurm|parallel TOOL BUNDLE" >&2
    exit 2
    ;;
esac
