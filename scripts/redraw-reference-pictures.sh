#!/usr/bin/env bash
# Redraws the editor's reference pictures (tests/editor/reference-pictures) after a deliberate change
# to its painting; look at them, then commit them with the change.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"

quorl_build "$BUILD_DIR" -- editor_tests
QUORL_REDRAW_REFERENCE_PICTURES=1 run_ctest "$BUILD_DIR" -R '^EditorPictures\.'
git -C "$QUORL_ROOT" status --short -- tests/editor/reference-pictures
