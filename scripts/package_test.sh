#!/usr/bin/env bash
# Installs the release artefacts the way a user does and checks them there,
# away from the build folder: the Debian package into /usr (needs root), then
# the portable archive's install.sh into a temporary HOME. The CLAP is found
# by a host's own search (scripts/lib/clap_scan.py). Each is removed
# again and must leave nothing behind. Makes the artefacts first with
# scripts/package.sh (which reuses the Release build folder). What the user has
# in ~/.lv2, ~/.vst3 and ~/.local/bin (scripts/build.sh puts copies there) takes
# no part: lilv, pluginval and lv2lint see an empty HOME, and ~/.local/bin is
# off PATH.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${ZOVRA_DIST_DIR:-$root/dist}"
. "$root/scripts/lib/validators.sh"
export ZOVRA_DIST_DIR="$dist"

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

"$root/scripts/package.sh"
deb=$(ls "$dist"/zovra-width_*.deb)
archive=$(ls "$dist"/zovra-width-*.tar.gz)
name=$(basename "$archive" .tar.gz)               # zovra-width-VERSION-COMMIT-linux-x86_64
version=$(echo "$name" | cut -d- -f3)
commit=$(echo "$name" | cut -d- -f4)

work=$(mktemp -d)
cleanup() {
  if dpkg-query -W -f='${Status}' zovra-width 2>/dev/null | grep -q "ok installed"; then
    $SUDO apt-get remove -y -q --purge zovra-width >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"                                         # nothing of the build around
unset LV2_PATH VST3_PATH
empty_home="$work/empty-home"
mkdir -p "$empty_home"
PATH=$(echo "$PATH" | tr ':' '\n' | grep -vxF "$HOME/.local/bin" | paste -sd: -)

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}" >"$work/out" 2>&1; then
    echo "  ok   $1"
  else
    echo "  FAIL $1"; sed 's/^/       /' "$work/out" | tail -20
    failures=$((failures + 1))
  fi
}

wav() {  # half a second of 16-bit stereo at 48 kHz: a centred tone and a tone in the side
  perl -e 'my $d = ""; for my $i (0 .. 23999) {
      my $m = 0.3 * sin(6.283185307 * 110 * $i / 48000); my $s = 0.1 * sin(6.283185307 * 2500 * $i / 48000);
      $d .= pack("s<s<", int(($m + $s) * 32767), int(($m - $s) * 32767)); }
    print "RIFF", pack("V", 36 + length $d), "WAVEfmt ", pack("VvvVVvv", 16, 1, 2, 48000, 192000, 4, 16),
      "data", pack("V", length $d), $d' > "$1"
}

# The exported names are the format's entry points and nothing else.
exports_are() {  # exports_are FILE NAME...
  local got want
  got=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ')
  want=$(printf '%s\n' "${@:2}" | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || { echo "exports: $got"; echo "wanted:  $want"; return 1; }
}

lean() {  # no symbol table or debug information, and no path into a build folder
  ! readelf -S -W "$1" | grep -Eq ' \.(symtab|debug_[a-z]+) ' || { echo "$1 carries symbols"; return 1; }
  ! readelf -d "$1" | grep -Eq 'R(UN)?PATH' || { readelf -d "$1" | grep PATH; return 1; }
}

tool_runs() {  # tool_runs EXPECTED_PATH
  [ "$(command -v zovra-width)" = "$1" ] || { echo "zovra-width on PATH is $(command -v zovra-width)"; return 1; }
  zovra-width --version | grep -qx "zovra-width $version (commit $commit)" || { zovra-width --version; return 1; }
  rm -f in.wav out.wav && wav in.wav
  zovra-width render in.wav out.wav --preset "Keys: Pad Spread" --set width=180
  zovra-width analyze in.wav out.wav --json | grep -q '"mono_sum_difference_db"'
}

lv2_found_in() {  # lv2_found_in HOME FOLDER: lilv's default search path, for that HOME, finds the bundle in FOLDER
  HOME="$1" lv2info urn:zovra:width > lv2info.txt
  grep -q "file://$2/ZOVRA%20Width.lv2/" lv2info.txt || { head -5 lv2info.txt; return 1; }
}

clap_found_in() {  # clap_found_in HOME FOLDER: a host's CLAP search, for that HOME and no CLAP_PATH, finds ours in FOLDER only
  local found
  found=$(HOME="$1" CLAP_PATH= python3 "$root/scripts/lib/clap_scan.py" | grep -P '^audio\.zovra\.width\t')
  [ "$found" = "$(printf 'audio.zovra.width\tZOVRA Width\t%s\t%s' "$version" "$2/ZOVRA Width.clap")" ] || { echo "found: $found"; return 1; }
}

never_forks() {  # the module holds no reference to fork()
  ! nm -D --undefined-only "$1" | awk '{print $2}' | grep -qE '^fork(@|$)' || { echo "$1 references fork"; return 1; }
}

lint() {  # lv2lint, where installed, on the bundle at FOLDER; without it the check is skipped, saying so
  if [ -n "$zovra_lv2lint" ]; then
    check "$1" "$root/scripts/lv2lint.sh" "$2"
  else
    echo "  skip $1: lv2lint not installed"
  fi
}

man_matches_help() {  # every command, option, parameter and preset of --help is in the page
  local page=/usr/share/man/man1/zovra-width.1 words
  words=$(zovra-width --help | grep -oE -- '--[a-z]+|^  [a-z_]+ |^ *[0-9]+  .*' | sed 's/^ *//; s/ *$//; s/^[0-9]*  *//' | sort -u)
  while read -r w; do
    grep -qF -- "$(echo "$w" | sed 's/-/\\-/g')" "$page" || { echo "not in the manual page: $w"; return 1; }
  done <<< "$words"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 >/dev/null | (! grep .)
}

echo "package_test: Debian package $(basename "$deb")"
check "installs with apt" $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
dpkg -L zovra-width > files.txt
vst3=/usr/lib/vst3/ZOVRA\ Width.vst3
lv2=/usr/lib/lv2/ZOVRA\ Width.lv2
clap=/usr/lib/clap/ZOVRA\ Width.clap
check "package version carries the commit" test "$(dpkg-query -W -f='${Version}' zovra-width)" = "$version+git$commit"
check "lv2info finds the LV2 in /usr/lib/lv2" lv2_found_in "$empty_home" /usr/lib/lv2
check "VST3 exports its entry points only" exports_are "$vst3/Contents/x86_64-linux/ZOVRA Width.so" GetPluginFactory ModuleEntry ModuleExit
check "LV2 exports its entry points only" exports_are "$lv2/libZOVRA Width.so" lv2_descriptor lv2ui_descriptor
check "LV2 never forks its host" never_forks "$lv2/libZOVRA Width.so"
check "a CLAP host finds the CLAP in /usr/lib/clap" clap_found_in "$empty_home" /usr/lib/clap
check "CLAP exports its entry point only" exports_are "$clap" clap_entry
check "CLAP never forks its host" never_forks "$clap"
lint "lv2lint passes the installed LV2" "$lv2"
for f in "$vst3/Contents/x86_64-linux/ZOVRA Width.so" "$lv2/libZOVRA Width.so" "$clap" /usr/bin/zovra-width /usr/bin/zovra-width-app; do
  check "$(basename "$f") is lean" lean "$f"
done
validate() {  # pluginval, where installed, on each bundle; without it the check is skipped, saying so
  if [ -n "$zovra_pluginval" ]; then
    check "$1" validate_each "${@:2}"
  else
    echo "  skip $1: pluginval not installed"
  fi
}
validate_each() { local bundle; for bundle in "$@"; do zovra_run_pluginval 1 "$bundle" || return 1; done; }
validate "pluginval passes the installed VST3 and LV2" "$vst3" "$lv2"
check "zovra-width render and analyze run from PATH" tool_runs /usr/bin/zovra-width
check "the manual page matches --help" man_matches_help
check "the desktop entry validates" desktop-file-validate /usr/share/applications/audio.zovra.width.desktop
check "the desktop entry's icon is installed" test -s /usr/share/icons/hicolor/128x128/apps/zovra-width.png
check "removes with apt" $SUDO apt-get remove -y -q --purge zovra-width
left_behind() {
  local left=0
  while read -r f; do
    if [ -e "$f" ] && { [ ! -d "$f" ] || [[ "$f" == *"/ZOVRA Width."* ]]; }; then echo "left: $f"; left=1; fi
  done < files.txt
  return $left
}
check "nothing of the package is left" left_behind

echo "package_test: archive $(basename "$archive")"
home="$work/home"
mkdir -p "$home" unpack
tar -C unpack -xzf "$archive"
check "install.sh installs into HOME" env HOME="$home" "unpack/$name/install.sh"
check "lv2info finds the LV2 in ~/.lv2" lv2_found_in "$home" "$home/.lv2"
check "a CLAP host finds the CLAP in ~/.clap" clap_found_in "$home" "$home/.clap"
validate "pluginval passes the VST3 and LV2 in HOME" "$home/.vst3/ZOVRA Width.vst3" "$home/.lv2/ZOVRA Width.lv2"
check "zovra-width render and analyze run from ~/.local/bin" env HOME="$home" PATH="$home/.local/bin:$PATH" \
  version="$version" commit="$commit" bash -c "$(declare -f wav tool_runs); tool_runs '$home/.local/bin/zovra-width'"
check "install.sh --uninstall removes it" env HOME="$home" "unpack/$name/install.sh" --uninstall
check "nothing is left in HOME" test -z "$(find "$home" -mindepth 1 ! -type d)"

if [ "$failures" -gt 0 ]; then
  echo "package_test: $failures check(s) failed"
  exit 1
fi
echo "package_test: all checks passed"
