#!/usr/bin/env bash
# Renders a list of audio files through ombrel-render on the machines GNU parallel logs in to, one
# file a job, in a folder every machine sees at the same path (a shared or network file system).
# Run again after a failure, it renders only what is missing.
#
#   scripts/parallel/render-over-ssh.sh SSHLOGINFILE LIST OUTPUT_FOLDER [ombrel-render options...]
#
# SSHLOGINFILE lists the machines as parallel --sshloginfile reads them ("4/render1" for four jobs
# on render1; ":" for this machine). The report (report.tsv in OUTPUT_FOLDER: input, output, status,
# seconds, peak) has a line per file. OMBREL_RENDER names the tool when it is not ombrel-render on
# each machine's PATH; PARALLEL_SSH the ssh command, as parallel's own --ssh takes it.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 SSHLOGINFILE LIST OUTPUT_FOLDER [ombrel-render options...]" >&2
  exit 2
fi
logins="$1"
list="$2"
out="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
shift 3
mkdir -p "$out"

# Each job's report line is its output, gathered here in the list's order.
command="$(printf '%q ' "${OMBREL_RENDER:-ombrel-render}" --quiet --skip-existing --output-dir "$out" --report - "$@")"
parallel --will-cite --keep-order --sshloginfile "$logins" --workdir "$PWD" ${PARALLEL_SSH:+--ssh "$PARALLEL_SSH"} \
  "$command {}" :::: "$list" > "$out/report.tsv"
