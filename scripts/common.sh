# Shared settings for the build, test and run scripts; sourced, not run.
QUORL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUORL_CACHE="${QUORL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorl-ombrel}"
# The one JUCE the project builds with: scripts/bootstrap.sh unpacks Debian's source of it here.
JUCE_VERSION="8.0.6"
JUCE_DIR="$QUORL_CACHE/juce-$JUCE_VERSION"
BUILD_DIR="${QUORL_BUILD_DIR:-$QUORL_ROOT/build}"

# ccache keyed on paths relative to the clone, so a fresh clone elsewhere reuses earlier compiles.
export CCACHE_DIR="${CCACHE_DIR:-$QUORL_CACHE/ccache}"
export CCACHE_BASEDIR="$QUORL_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

quorl_jobs() { nproc 2>/dev/null || echo 2; }

# quorl_build BUILD_DIR [extra cmake args...] -- [targets...]: configures the folder when it is new
# or when the arguments differ from the last configuration's, then builds the targets (all if none).
quorl_build() {
  local dir="$1"; shift
  local cmake_args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  targets=("$@")
  local configure=(cmake -S "$QUORL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
    -DJUCE_DIR="$JUCE_DIR" -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    "${cmake_args[@]}")
  local stamp="$dir/.quorl-configured-with"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${configure[*]}" ]; then
    "${configure[@]}" >/dev/null
    printf '%s' "${configure[*]}" > "$stamp"
  fi
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$(quorl_jobs)" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$(quorl_jobs)"
  fi
}

# run_ctest BUILD_DIR [ctest args...]: the tests of one build, on a virtual display (the editor and
# host tests open windows).
run_ctest() {
  local dir="$1"; shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
     ctest --output-on-failure --timeout 900 -j "$(quorl_jobs)" "$@")
}
