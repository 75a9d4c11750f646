#!/usr/bin/env bash
# Builds the release artefacts from a Release build: the Debian package and the
# portable archive (bundles, tool, app and install.sh), named with the version
# and the commit. Reuses the build folder (ZOVRA_BUILD_DIR, default build/);
# writes into ZOVRA_DIST_DIR (default dist/), replacing earlier artefacts there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"
dist="${ZOVRA_DIST_DIR:-$root/dist}"

ZOVRA_BUILD_DIR="$build" "$root/scripts/configure.sh"
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$type" != Release ]; then
  echo "package: $build is a '$type' build; packages are made from Release" >&2
  exit 1
fi
nice -n 10 cmake --build "$build" --target \
  ZovraWidth_VST3 ZovraWidth_LV2 ZovraWidth_CLAP ZovraWidth_Standalone zovra-width zovra-width-extras

# "zovra-width 1.0.0 (commit abc)" names the artefacts.
read -r _ version _ commit < <("$build/zovra-width" --version | tr -d '()')
mkdir -p "$dist"
rm -rf "$dist"/zovra-width[_-]* "$dist/_CPack_Packages"

(cd "$build" && cpack -G DEB -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/usr" >/dev/null
name="zovra-width-$version-$commit-linux-x86_64"
mkdir "$work/$name"
cp -R "$work/usr/lib/vst3/ZOVRA Width.vst3" "$work/usr/lib/lv2/ZOVRA Width.lv2" "$work/usr/lib/clap/ZOVRA Width.clap" \
  "$work/usr/bin/zovra-width" "$work/usr/bin/zovra-width-app" "$root/packaging/install.sh" "$work/$name/"
tar -C "$work" --owner=0 --group=0 --numeric-owner --sort=name -czf "$dist/$name.tar.gz" "$name"

ls -1 "$dist"/zovra-width[_-]*
