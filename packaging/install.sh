#!/bin/sh
# Copies ZOVRA Width from this folder to where Linux hosts look for plug-ins:
# ~/.vst3, ~/.lv2, ~/.clap, and the command-line tool and app into ~/.local/bin.
#   ./install.sh              install (replacing an earlier copy)
#   ./install.sh --uninstall  remove what install.sh put there
set -eu
here=$(cd "$(dirname "$0")" && pwd)
vst3="$HOME/.vst3/ZOVRA Width.vst3"
lv2="$HOME/.lv2/ZOVRA Width.lv2"
clap="$HOME/.clap/ZOVRA Width.clap"
bin="$HOME/.local/bin"

case "${1:-}" in
  "")
    mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.clap" "$bin"
    rm -rf "$vst3" "$lv2" "$clap"
    cp -R "$here/ZOVRA Width.vst3" "$vst3"
    cp -R "$here/ZOVRA Width.lv2" "$lv2"
    cp "$here/ZOVRA Width.clap" "$clap"
    cp "$here/zovra-width" "$here/zovra-width-app" "$bin/"
    echo "installed: $vst3, $lv2, $clap, $bin/zovra-width, $bin/zovra-width-app"
    case ":$PATH:" in
      *":$bin:"*) ;;
      *) echo "note: $bin is not on your PATH" ;;
    esac
    ;;
  --uninstall)
    rm -rf "$vst3" "$lv2" "$clap"
    rm -f "$bin/zovra-width" "$bin/zovra-width-app"
    echo "removed ZOVRA Width from ~/.vst3, ~/.lv2, ~/.clap and $bin"
    ;;
  *)
    echo "usage: $0 [--uninstall]" >&2
    exit 2
    ;;
esac
