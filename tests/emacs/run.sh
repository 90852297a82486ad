#!/usr/bin/env bash
# Real client: Emacs in batch mode drives kest-lsp through Eglot.
# Usage: run.sh <emacs> <kest-lsp> [script.el folder]
# With a script, the folder (relative to this one) is copied whole; the script finds
# it in KEST_TEST_DIR.
set -euo pipefail
emacs=$1
server=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Keep Emacs away from the user's configuration and packages.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache
mkdir -p "$HOME" "$tmp/work"
cp "$here/sample.kest" "$tmp/work/sample.kest"
script=${3:-client.el}
if [ $# -ge 4 ]; then
  cp -r "$here/$4" "$tmp/work/project"
  export KEST_TEST_DIR=$tmp/work/project
fi

status=0
KEST_LSP_BIN=$server KEST_TEST_FILE=$tmp/work/sample.kest \
  timeout 90 "$emacs" -Q --batch -l "$here/$script" </dev/null || status=$?
if [ "$status" != 0 ]; then echo "emacs client test failed with status $status" >&2; fi
exit "$status"
