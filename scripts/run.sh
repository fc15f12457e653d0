#!/usr/bin/env bash
# Installs dependencies, builds the plug-in, installs it into the user's VST3 folder and runs the
# main job.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR" -- QuorlOmbrel_VST3

bundle="$BUILD_DIR/QuorlOmbrel_artefacts/Release/VST3/Quorl Ombrel.vst3"
target="$HOME/.vst3/Quorl Ombrel.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$target.new"
cp -R "$bundle" "$target.new"
rm -rf "$target"
mv "$target.new" "$target"
echo "Installed $target"
echo "Identity as a VST3 host reads it (Contents/Resources/moduleinfo.json):"
cat "$target/Contents/Resources/moduleinfo.json"
