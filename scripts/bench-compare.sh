#!/usr/bin/env bash
# Compares the process benchmark of the working tree with that of an earlier commit:
#   bash scripts/bench-compare.sh REV [ROUNDS] [FILTER]
# The two programs take turns, ROUNDS times each (7 unless given), in runs of a few seconds over the
# rows FILTER picks (a benchmark filter; every row unless given), and each row's median, fastest and
# slowest ratio to the oversampler floor is printed for both, and written to out/bench/compare.txt.
# On a shared machine a row's ratio moves with the machine's spells, by up to 0.3 (the engine slows
# more than the floor in a slow spell), and a spell outlasts a short run: taking turns puts both
# programs through the same spells. Two builds of one engine, 7 rounds each, agreed within 0.02 in
# every row's median. REV's program is built once into the cache.
set -euo pipefail
source "$(dirname "$0")/common.sh"

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 REV [ROUNDS] [FILTER]" >&2
  exit 2
fi
rev="$(git -C "$QUORL_ROOT" rev-parse --verify --quiet "$1^{commit}")" || { echo "$0: no commit named '$1'" >&2; exit 2; }
rounds="${2:-7}"
filter="${3:-.}"
case "$rounds" in '' | *[!0-9]* | 0) echo "$0: ROUNDS must be a positive number" >&2; exit 2 ;; esac

bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR" -- process_block_bench >/dev/null

# The earlier commit's program, built once by its own scripts from its unpacked sources (the cache
# of compiled files, keyed on paths within the sources, serves them as it serves these) and kept
# alone: the sources and their build are removed.
earlier_bench="$QUORL_CACHE/bench-compare/process_block_bench-$rev"
if [ ! -x "$earlier_bench" ]; then
  sources="$QUORL_CACHE/bench-compare/$rev"
  rm -rf "$sources"
  mkdir -p "$sources"
  git -C "$QUORL_ROOT" archive "$rev" | tar -x -C "$sources"
  (unset QUORL_BUILD_DIR && source "$sources/scripts/common.sh" && quorl_build "$BUILD_DIR" -- process_block_bench >/dev/null)
  mv "$sources/build/bench/process_block_bench" "$earlier_bench"
  rm -rf "$sources"
fi

out="$QUORL_ROOT/out/bench"
mkdir -p "$out"
runs="$(mktemp)"
trap 'rm -f "$runs"' EXIT

# One short run: "LABEL ROW RATIO" for each engine row of the ratio table.
run() {
  "$2" --benchmark_filter="$filter" --benchmark_repetitions=3 --benchmark_min_time=0.05 \
       --benchmark_enable_random_interleaving=true 2>/dev/null \
    | awk -v label="$1" '$1 ~ /^engine\// && NF >= 5 && $5 ~ /^[0-9.]+$/ { print label, $1, $5 }'
}

for ((round = 1; round <= rounds; round++)); do
  run before "$earlier_bench" >> "$runs"
  run after "$BUILD_DIR/bench/process_block_bench" >> "$runs"
done

{
  echo "Ratio to the oversampler floor, median (fastest-slowest) of $rounds runs each"
  echo "before: ${rev:0:12}   after: the working tree   load average: $(cut -d ' ' -f 1-3 /proc/loadavg)"
  sort -k2,2 -k1,1 -k3,3n "$runs" | awk '
    function report(   middle) {
      if (count == 0) return
      middle = count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
      text[label] = sprintf ("%.3f (%.2f-%.2f)", middle, values[1], values[count])
      median[label] = middle
    }
    function flush() {
      report()
      if (row != "") {
        change = median["before"] > 0 && ("after" in median) ? sprintf ("%+.1f%%", 100 * (median["after"] / median["before"] - 1)) : ""
        printf "%-30s %-20s %-20s %s\n", row, text["before"], text["after"], change
      }
      delete text; delete median; count = 0
    }
    BEGIN { printf "%-30s %-20s %-20s %s\n", "row", "before", "after", "change" }
    $2 != row { flush(); row = $2; label = $1 }
    $1 != label { report(); count = 0; label = $1 }
    { values[++count] = $3 }
    END { flush() }'
} | tee "$out/compare.txt"
