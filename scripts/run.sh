#!/usr/bin/env bash
# Installs dependencies, builds the plug-in and its command-line host, installs the plug-in into
# the user's VST3 folder and renders the demo loop through it: three factory presets and one
# sequencer pattern, each with a waveform plot, plus a picture of the editor.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR" -- QuorlOmbrel_VST3 ombrel-render

bundle="$BUILD_DIR/QuorlOmbrel_artefacts/Release/VST3/Quorl Ombrel.vst3"
target="$HOME/.vst3/Quorl Ombrel.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$target.new"
cp -R "$bundle" "$target.new"
rm -rf "$target"
mv "$target.new" "$target"
echo "Installed $target"

out="$QUORL_ROOT/out/demo"
mkdir -p "$out"
render="$BUILD_DIR/tools/render/ombrel-render"
# The editor picture needs a display; give it a virtual one when there is none.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")

"${display[@]}" "$render" --bundle "$target" --demo --preset "Tape Kiss" -o "$out/tape-kiss.wav" \
  --plot "$out/tape-kiss.png" --editor-png "$out/editor.png"
"$render" --bundle "$target" --demo --preset "Spell Fire" -o "$out/spell-fire.wav" --plot "$out/spell-fire.png"
"$render" --bundle "$target" --demo --preset "Deep Cauldron" -o "$out/deep-cauldron.wav" --plot "$out/deep-cauldron.png"
"$render" --bundle "$target" --demo --preset "Mix Ombrel" --pattern 1011001110100110 -o "$out/pattern.wav" \
  --plot "$out/pattern.png"
echo "Renders, plots and the editor picture are in $out"
