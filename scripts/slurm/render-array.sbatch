#!/usr/bin/env bash
# Renders a list of audio files through ombrel-render as a Slurm job array: each task takes its own
# share of the list, so the array renders every file once. Submitted again after a crash or a
# scancel, it renders only what is missing (finished outputs are only ever there whole).
#
#   sbatch --array=1-8 scripts/slurm/render-array.sbatch LIST OUTPUT_FOLDER [ombrel-render options...]
#
# LIST names one file a line (or use -0 among the options for a find -print0 list); the outputs and
# a report per task (report-JOB_TASK.tsv: input, output, status, seconds, peak) go to OUTPUT_FOLDER.
# OMBREL_RENDER names the tool when it is not ombrel-render on the PATH.
#SBATCH --job-name=ombrel-render
#SBATCH --cpus-per-task=1
#SBATCH --output=ombrel-render-%A_%a.log
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: sbatch --array=1-N $0 LIST OUTPUT_FOLDER [ombrel-render options...]" >&2
  exit 2
fi
list="$1"
out="$2"
shift 2
mkdir -p "$out" # the task's report goes there before any output does

exec "${OMBREL_RENDER:-ombrel-render}" --quiet --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --files-from "$list" --shard slurm --skip-existing --output-dir "$out" \
  --report "$out/report-${SLURM_ARRAY_JOB_ID:-0}_${SLURM_ARRAY_TASK_ID:-0}.tsv" "$@"
