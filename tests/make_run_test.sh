#!/usr/bin/env bash
# `make run` started as an editor starts it: standard output carries only what the
# server writes, whatever the build prints; and it needs nothing but the compiler, CMake
# and make. A stand-in cmake prints like a real configure and build and keeps its
# arguments, and a stand-in server writes one framed message; the configure it was given
# is then run with the real CMake while GoogleTest and Google Benchmark cannot be found.
# Usage: make_run_test.sh <source directory>
set -euo pipefail
src=$1
real_cmake=$(command -v cmake)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/build" "$tmp/no-headers" "$tmp/apt"
cat >"$tmp/bin/cmake" <<SCRIPT
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done >>"$tmp/cmake-args"
echo "--" >>"$tmp/cmake-args"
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

fail() {
  echo "$*" >&2
  exit 1
}

# An editor is no sub-make: no make variables in its environment.
(cd "$src" && env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS PATH="$tmp/bin:$PATH" \
  make run SERVER_BUILD_DIR="$tmp/build" </dev/null >"$tmp/out" 2>"$tmp/err")
printf 'Content-Length: 2\r\n\r\n{}' >"$tmp/want"
if ! cmp -s "$tmp/out" "$tmp/want"; then
  echo "make run wrote more than the protocol to standard output:" >&2
  od -c "$tmp/out" | head -20 >&2
  exit 1
fi
grep -q "Built target" "$tmp/err" || fail "the build's output did not reach standard error"

# The first call configures, the second builds the server alone.
mapfile -t args <"$tmp/cmake-args"
configure=()
for a in "${args[@]}"; do
  [ "$a" = "--" ] && break
  configure+=("$a")
done
printf '%s\n' "${args[@]}" | grep -qx -- "--target" || fail "make run builds more than the server"
printf '%s\n' "${configure[@]}" | grep -qx -- "-DKEST_BUILD_TESTS=OFF" || fail "make run configures the tests"
printf '%s\n' "${configure[@]}" | grep -qx -- "-DKEST_BUILD_BENCH=OFF" || fail "make run configures the benchmarks"
(cd "$src" && "$real_cmake" "${configure[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$tmp/configure.log" 2>&1) ||
  { cat "$tmp/configure.log" >&2; fail "make run's configure needs GoogleTest or Google Benchmark"; }

# The install script asks for the test libraries only for the tests. A stand-in apt-get
# (and sudo) records what would be installed; no headers are found.
cat >"$tmp/apt/apt-get" <<SCRIPT
#!/bin/sh
echo "\$@" >>"$tmp/apt-calls"
SCRIPT
cat >"$tmp/apt/sudo" <<'SCRIPT'
#!/bin/sh
exec "$@"
SCRIPT
chmod +x "$tmp/apt/apt-get" "$tmp/apt/sudo"
: >"$tmp/apt-calls"
PATH="$tmp/apt:$PATH" KEST_INCLUDE_DIR="$tmp/no-headers" "$src/.ci/install-deps" build 2>/dev/null
[ ! -s "$tmp/apt-calls" ] || fail "install-deps build installs: $(cat "$tmp/apt-calls")"
PATH="$tmp/apt:$PATH" KEST_INCLUDE_DIR="$tmp/no-headers" "$src/.ci/install-deps" test 2>/dev/null
for package in libgtest-dev libgmock-dev libbenchmark-dev; do
  grep -q "install .*$package" "$tmp/apt-calls" || fail "install-deps test does not install $package"
done
echo "make run: standard output holds only the protocol; the server needs only the compiler, CMake and make"
