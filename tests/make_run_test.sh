#!/usr/bin/env bash
# `make run` started as an editor starts it: standard output carries only what the
# server writes, whatever the build prints. A stand-in cmake prints like a real
# configure and build, and a stand-in server writes one framed message.
# Usage: make_run_test.sh <source directory>
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/build"
cat >"$tmp/bin/cmake" <<'SCRIPT'
#!/bin/sh
echo "-- The CXX compiler identification is GNU"
echo "-- Configuring done"
echo "[ 50%] Building CXX object CMakeFiles/kest-lsp.dir/main.cpp.o"
echo "[100%] Built target kest-lsp"
SCRIPT
cat >"$tmp/build/kest-lsp" <<'SCRIPT'
#!/bin/sh
printf 'Content-Length: 2\r\n\r\n{}'
SCRIPT
chmod +x "$tmp/bin/cmake" "$tmp/build/kest-lsp"

# An editor is no sub-make: no make variables in its environment.
(cd "$src" && env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS PATH="$tmp/bin:$PATH" \
  make run BUILD_DIR="$tmp/build" </dev/null >"$tmp/out" 2>"$tmp/err")
printf 'Content-Length: 2\r\n\r\n{}' >"$tmp/want"
if ! cmp -s "$tmp/out" "$tmp/want"; then
  echo "make run wrote more than the protocol to standard output:" >&2
  od -c "$tmp/out" | head -20 >&2
  exit 1
fi
grep -q "Built target" "$tmp/err" || { echo "the build's output did not reach standard error" >&2; exit 1; }
echo "make run: standard output holds only the protocol"
