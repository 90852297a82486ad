#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer, ASan, UBSan), outside the CMake build, and
# runs it for the given number of seconds (default 60). FUZZ_TARGET picks the target:
# document (a document's text, the default) or messages (the standard-input stream).
#   [FUZZ_TARGET=messages] tests/fuzz/run.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
shift || true
CXX="${FUZZ_CXX:-clang++}"
target="${FUZZ_TARGET:-document}"
[ -f "tests/fuzz/fuzz_$target.cpp" ] || { echo "no fuzz target '$target'" >&2; exit 2; }
out=build/fuzz/$target
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts"
rm -f "$out"/obj/*.o

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I.)
# Every component folder the CMake build globs, so the analysis and the checker are fuzzed too.
shopt -s nullglob
sources=(frontend/*.cpp frontend/*/*.cpp fmt/*.cpp lsp/*.cpp
         "tests/fuzz/fuzz_$target.cpp")
shopt -u nullglob

# Compile in parallel; every object is rebuilt, so a changed header never leaves a stale one.
printf '%s\n' "${sources[@]}" | xargs -P "${FUZZ_JOBS:-8}" -I{} sh -c \
    'o="'"$out"'/obj/$(echo "{}" | tr / _).o"; exec "$0" "$@" -c "{}" -o "$o"' "$CXX" "${flags[@]}"
"$CXX" -fsanitize=fuzzer,address,undefined "$out"/obj/*.o -o "$out/fuzz_$target"

# New inputs go to the scratch corpus; the seeds in the repository stay as they are.
# The realistic programs of the test corpus are seeds too, so that mutations reach
# semantic analysis and the ownership checker, not only the parser.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
if [ "$target" = messages ]; then
    # Framed sessions and the broken headers are the seeds.
    exec "$out/fuzz_messages" "$out/corpus" tests/fuzz/corpus_messages \
        -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$out/artifacts/" -print_final_stats=1 "$@"
fi
exec "$out/fuzz_document" "$out/corpus" tests/fuzz/corpus tests/fixtures tests/fixtures/programs \
    -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=4096 \
    -dict=tests/fuzz/kest.dict -artifact_prefix="$out/artifacts/" -print_final_stats=1 "$@"
