#!/usr/bin/env bash
# Installs everything the build needs on a Debian bookworm machine and unpacks the pinned JUCE
# source into a cache folder outside the clone. Idempotent: a second run does nothing.
set -euo pipefail

source "$(dirname "$0")/common.sh"
JUCE_DEBIAN_VERSION="$JUCE_VERSION+ds-2"
CACHE_ROOT="$QUORL_CACHE"

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache dpkg-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev
  libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libpng-dev libjpeg-dev zlib1g-dev
  libflac-dev libvorbis-dev libogg-dev
  xvfb xauth fonts-dejavu-core # the face the editor's reference pictures are drawn with
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  locales time bc help2man
  liblilv-dev lv2-dev lilv-utils
  libjack-jackd2-dev jackd2 xsettingsd
  ardour jalv # the real hosts the host tests drive
  slurmctld slurmd slurm-client munge parallel openssh-server # the schedulers the batch recipes run on
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests read stored numbers under a comma-decimal locale, as a German desktop runs its hosts.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  echo "bootstrap: making the de_DE.UTF-8 locale"
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

if [ -f "$JUCE_DIR/.unpacked" ]; then
  exit 0
fi

# The archive this machine's own apt sources use for its release (one-line or deb822 format), so a
# local mirror or proxy serves JUCE's source as it serves every other package.
machine_archive() {
  local release
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk -v release="$release" '$1 == "deb" || $1 == "deb-src" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == release) print $i }'
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk -v release="$release" 'BEGIN { RS = "" } {
        uris = ""; suites = ""; enabled = 1
        n = split($0, lines, "\n")
        for (k = 1; k <= n; k++) {
          if (lines[k] ~ /^URIs:/) { uris = lines[k]; sub(/^URIs:[ \t]*/, "", uris) }
          if (lines[k] ~ /^Suites:/) { suites = " " lines[k] " " }
          if (lines[k] ~ /^Enabled:[ \t]*no/) enabled = 0
        }
        if (enabled && index(suites, " " release " ") > 0) { split(uris, u, /[ \t]+/); print u[1] } }' "$f"
    done
  } | awk 'NR == 1' # reads to the end: head would leave the writers a broken pipe under pipefail
}

# Debian trixie carries JUCE 8; fetch its source package through a private apt configuration so the
# machine's own sources stay untouched and no trixie binary is ever installed.
archive=$(machine_archive)
if [ -z "$archive" ]; then
  echo "bootstrap: no Debian archive found in this machine's apt sources to fetch JUCE's source from" >&2
  exit 1
fi
work="$CACHE_ROOT/apt-juce"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/sources.list.d" "$work/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive trixie main" > "$work/sources.list"
apt_opts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=$work/sources.list.d"
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=root")

if ! apt-get "${apt_opts[@]}" update -qq; then
  echo "bootstrap: cannot reach Debian's source archive for JUCE $JUCE_DEBIAN_VERSION" >&2
  exit 1
fi
available=$(apt-cache "${apt_opts[@]}" showsrc juce 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | uniq)
pick=""
if echo "$available" | grep -qx "$JUCE_DEBIAN_VERSION"; then
  pick="$JUCE_DEBIAN_VERSION"
else
  # A newer Debian revision of the same upstream release is acceptable; say so.
  pick=$(echo "$available" | grep -E "^${JUCE_VERSION//./\\.}\+ds-[0-9]+$" | tail -n 1 || true)
  [ -n "$pick" ] && echo "bootstrap: JUCE $JUCE_DEBIAN_VERSION is gone from the archive; using $pick"
fi
if [ -z "$pick" ]; then
  echo "bootstrap: JUCE $JUCE_VERSION source is not in Debian's archive (found: ${available:-nothing})" >&2
  exit 1
fi
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "juce=$pick")
dsc=$(ls "$work/src"/juce_*.dsc | head -n 1)
rm -rf "$JUCE_DIR"
dpkg-source --no-check -x "$dsc" "$JUCE_DIR" >/dev/null
grep -q "VERSION $JUCE_VERSION" "$JUCE_DIR/CMakeLists.txt" || {
  echo "bootstrap: unpacked JUCE is not $JUCE_VERSION" >&2; exit 1; }
rm -rf "$work"
touch "$JUCE_DIR/.unpacked"
echo "bootstrap: JUCE $pick unpacked into $JUCE_DIR"
