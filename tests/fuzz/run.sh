#!/usr/bin/env bash
# Builds the document fuzzer with clang (libFuzzer, ASan, UBSan), outside the
# CMake build, and runs it for the given number of seconds (default 60).
#   tests/fuzz/run.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
shift || true
CXX="${FUZZ_CXX:-clang++}"
out=build/fuzz
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts"
rm -f "$out"/obj/*.o

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I.)
# Every component folder the CMake build globs, so the analysis and the checker are fuzzed too.
shopt -s nullglob
sources=(frontend/*.cpp frontend/analysis/*.cpp frontend/ownership/*.cpp fmt/*.cpp lsp/*.cpp
         tests/fuzz/fuzz_document.cpp)
shopt -u nullglob

# Compile in parallel; every object is rebuilt, so a changed header never leaves a stale one.
printf '%s\n' "${sources[@]}" | xargs -P "${FUZZ_JOBS:-8}" -I{} sh -c \
    'o="'"$out"'/obj/$(echo "{}" | tr / _).o"; exec "$0" "$@" -c "{}" -o "$o"' "$CXX" "${flags[@]}"
"$CXX" -fsanitize=fuzzer,address,undefined "$out"/obj/*.o -o "$out/fuzz_document"

# New inputs go to the scratch corpus; the seeds in the repository stay as they are.
# The realistic programs of the test corpus are seeds too, so that mutations reach
# semantic analysis and the ownership checker, not only the parser.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$out/fuzz_document" "$out/corpus" tests/fuzz/corpus tests/fixtures tests/fixtures/programs \
    -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=4096 \
    -dict=tests/fuzz/kest.dict -artifact_prefix="$out/artifacts/" -print_final_stats=1 "$@"
