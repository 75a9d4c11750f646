#!/usr/bin/env bash
# Installs the system packages and JUCE 8 this project builds with (Debian 12).
# Idempotent: when everything is present already it touches no network.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev ccache
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
  libxinerama-dev libxext-dev libxcursor-dev libpng-dev libjpeg-dev zlib1g-dev
  libflac-dev libvorbis-dev libogg-dev lv2-dev liblilv-dev lilv-utils
  libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils
  clang libclang-rt-14-dev valgrind
  xvfb xauth x11-apps imagemagick fonts-dejavu-core
  ardour ladspa-sdk clang-format
  jalv jackd2 libjack-jackd2-dev x11-utils libxtst-dev xdotool
  dpf-source qtractor jack-capture
)

JUCE_VERSION="8.0.6+ds-2"
JUCE_DIR="${ZOVRA_JUCE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zovra-width/juce-8.0.6}"

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# JUCE 8: Debian 12 only ships JUCE 7, so unpack Debian's JUCE 8 source package
# through a private apt configuration that leaves the system's sources alone.
if [ ! -f "$JUCE_DIR/CMakeLists.txt" ]; then
  mirror=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  if [ -z "$mirror" ]; then
    echo "setup: cannot find the Debian mirror this machine uses" >&2
    exit 1
  fi

  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
  echo "deb-src $mirror trixie main" > "$work/sources.list"
  apt_opts=(
    -o "Dir::Etc::sourcelist=$work/sources.list"
    -o "Dir::Etc::sourceparts=/nonexistent"
    -o "Dir::State::lists=$work/lists"
    -o "Dir::Cache=$work/cache"
    -o "APT::Sandbox::User=root"
  )
  echo "setup: fetching JUCE $JUCE_VERSION source"
  apt-get "${apt_opts[@]}" update -q
  (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "juce=$JUCE_VERSION")
  mkdir -p "$(dirname "$JUCE_DIR")"
  rm -rf "$JUCE_DIR.tmp"
  dpkg-source -x "$work/src/juce_${JUCE_VERSION}.dsc" "$JUCE_DIR.tmp"
  mv "$JUCE_DIR.tmp" "$JUCE_DIR"
fi

echo "setup: ready (JUCE in $JUCE_DIR)"
