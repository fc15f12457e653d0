#!/usr/bin/env bash
# Installs dependencies, builds the plug-in in every format and its command-line host, installs the
# VST3 with its factory presets and the LV2 into the user's plug-in folders, ombrel-render and its man
# page where the user's shell finds them, and renders the demo loop through the VST3: three factory
# presets and one sequencer pattern, each with a waveform plot, plus a picture of the editor.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR" -- QuorlOmbrel_VST3 QuorlOmbrel_LV2 QuorlOmbrel_Standalone QuorlOmbrel_VST3_Presets \
  ombrel-render

# Copies a built folder into place beside the old one first, so a host never sees half of it.
install_folder() {
  local from="$1" to="$2"
  mkdir -p "$(dirname "$to")"
  rm -rf "$to.new"
  cp -R "$from" "$to.new"
  rm -rf "$to"
  mv "$to.new" "$to"
  echo "Installed $to"
}

artefacts="$BUILD_DIR/QuorlOmbrel_artefacts/Release"
target="$HOME/.vst3/Quorl Ombrel.vst3"
install_folder "$artefacts/VST3/Quorl Ombrel.vst3" "$target"
# File by file: hosts save the user's own presets into the same folder.
presets="$HOME/.vst3/presets/Quorl Audio/Quorl Ombrel"
mkdir -p "$presets"
cp "$BUILD_DIR/presets/vst3/"*.vstpreset "$presets/"
echo "Installed the factory presets into $presets"
install_folder "$artefacts/LV2/Quorl Ombrel.lv2" "$HOME/.lv2/Quorl Ombrel.lv2"
echo "The standalone app: \"$artefacts/Standalone/Quorl Ombrel\""

# The user's own programs and manuals, where the XDG layout and man-db look for them.
bin_dir="$HOME/.local/bin"
man_dir="$HOME/.local/share/man/man1"
mkdir -p "$bin_dir" "$man_dir"
install -m 0755 "$BUILD_DIR/tools/render/ombrel-render" "$bin_dir/ombrel-render.new"
mv "$bin_dir/ombrel-render.new" "$bin_dir/ombrel-render"
echo "Installed $bin_dir/ombrel-render"
help2man --no-info --name "render audio through the Quorl Ombrel VST3 plug-in" \
  --output "$man_dir/ombrel-render.1" "$bin_dir/ombrel-render"
echo "Installed $man_dir/ombrel-render.1 (man ombrel-render)"
case ":$PATH:" in
  *":$bin_dir:"*) ;;
  *) echo "Note: $bin_dir is not on your PATH; add it (e.g. in ~/.profile: PATH=\"\$HOME/.local/bin:\$PATH\") to run ombrel-render by name" ;;
esac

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
