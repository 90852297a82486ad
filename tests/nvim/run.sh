#!/usr/bin/env bash
# Real client: headless Neovim drives kest-lsp through its built-in LSP client.
# Usage: run.sh <nvim> <kest-lsp> [script.lua] [file.kest | folder]
# A folder (relative to this one) is copied whole; the script finds it in KEST_TEST_DIR.
set -euo pipefail
nvim=$1
server=$2
script=${3:-client.lua}
sample=${4:-sample.kest}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Keep Neovim away from the user's configuration, plugins and caches.
export XDG_CACHE_HOME=$tmp/cache XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state
mkdir -p "$tmp/work"
if [ -d "$here/$sample" ]; then
  cp -r "$here/$sample" "$tmp/work/project"
  export KEST_TEST_DIR=$tmp/work/project
else
  cp "$here/$sample" "$tmp/work/$sample"
fi

status=0
KEST_LSP_BIN=$server KEST_TEST_FILE=$tmp/work/$sample \
  timeout 90 "$nvim" --headless -u NONE -i NONE -n -c "luafile $here/$script" </dev/null || status=$?
if [ "$status" != 0 ]; then
  echo "neovim client test failed with status $status" >&2
  if [ -f "$tmp/cache/nvim/lsp.log" ]; then tail -n 40 "$tmp/cache/nvim/lsp.log" >&2; fi
fi
exit "$status"
