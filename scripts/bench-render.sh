#!/usr/bin/env bash
# ombrel-render's figures as a user meets them: peak resident memory for 1 and 60 minutes of stereo
# 48 kHz audio (streamed, so both should be alike), the batch speed-up of one job per core over one
# job at a time, and the real-time factor at 4x and 8x oversampling. Written to out/bench/render.txt.
# On a shared machine the timings move with the load: read them as rough.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR" -- ombrel-render QuorlOmbrel_VST3 >/dev/null

tool="$BUILD_DIR/tools/render/ombrel-render"
bundle="$(find "$BUILD_DIR" -maxdepth 4 -type d -name 'Quorl Ombrel.vst3' | head -n 1)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$QUORL_ROOT/out/bench"
mkdir -p "$out"

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }

# MINUTES FILE: stereo 48 kHz 16-bit noise.
make_wav() {
  local bytes=$(($1 * 60 * 48000 * 4))
  { printf 'RIFF'; le32 $((bytes + 36)); printf 'WAVEfmt '; le32 16; le16 1; le16 2; le32 48000; le32 192000
    le16 4; le16 16; printf 'data'; le32 "$bytes"; head -c "$bytes" /dev/urandom; } > "$2"
}

render() { "$tool" --bundle "$bundle" "$@"; }

# Peak resident memory in MB of one render.
peak_mb() {
  /usr/bin/time -o "$work/rss" -f %M "$tool" --bundle "$bundle" -q "$@"
  echo "scale=1; $(cat "$work/rss") / 1024" | bc
}

load() { cut -d ' ' -f 1 /proc/loadavg; }

load_before="$(load)"
make_wav 1 "$work/one.wav"
make_wav 60 "$work/sixty.wav"

rss1="$(peak_mb "$work/one.wav" -o "$work/one-out.wav")"
rss60="$(peak_mb "$work/sixty.wav" -o "$work/sixty-out.wav")"
rm -f "$work/sixty.wav" "$work/sixty-out.wav"

rtf() { render "$work/one.wav" -o "$work/rtf.wav" --set "oversamplingMode=$1" | sed -n 's/.*: \([0-9.]*\)x real time/\1/p'; }
rtf4="$(rtf 1)"
rtf8="$(rtf 2)"

cores="$(quorl_jobs)"
make_wav 2 "$work/two.wav"
files=()
for name in a b c d; do
  cp "$work/two.wav" "$work/$name.wav"
  files+=("$work/$name.wav")
done
mkdir -p "$work/batch"
# Wall and CPU seconds of a batch: when the CPU seconds stay alike, a parallel run that is not faster
# was held back by other work on the machine, not by the tool.
batch() {
  /usr/bin/time -o "$work/times" -f '%e %U %S' "$tool" --bundle "$bundle" -q -j "$1" --output-dir "$work/batch" "${files[@]}"
  read -r wall user system < "$work/times"
  echo "$wall $(echo "$user + $system" | bc)"
}
read -r serial serial_cpu <<< "$(batch 1)"
read -r parallel parallel_cpu <<< "$(batch "$cores")"

{
  echo "ombrel-render on $(date -u +%Y-%m-%d), $cores cores, load average $load_before before and $(load) after"
  echo "(timings move with the machine's other work: read them as rough)"
  echo "peak resident memory, 1 min stereo 48 kHz:   $rss1 MB"
  echo "peak resident memory, 60 min stereo 48 kHz:  $rss60 MB"
  echo "real-time factor, 4x oversampling:           ${rtf4}x"
  echo "real-time factor, 8x oversampling:           ${rtf8}x"
  echo "batch of 4 two-minute files: -j 1 ${serial} s (${serial_cpu} s CPU), -j $cores ${parallel} s (${parallel_cpu} s CPU)," \
       "speed-up $(echo "scale=2; $serial / $parallel" | bc)x"
} | tee "$out/render.txt"
