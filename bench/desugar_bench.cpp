// Beginner-syntax rewriting over generated documents, and over long hostile lines whose
// naive handling is quadratic: doubling the input must not more than double the time.
#include <benchmark/benchmark.h>

#include <string>

#include "frontend/rewriting/desugar.h"

namespace {

// Each pass adds 14 lines, and i serves both as the line count and as the age, which makes the pet
// lines differ: 0, 14, 28. The step must match the number of lines in the strings.
std::string beginner_document(int lines) {
    std::string text = "// generated\n";
    int i = 0;
    while (i < lines) {
        text += "pet = Pet { name: \"Rex\", age: " + std::to_string(i) + " }\n";
        text += "if pet.age is 3 {\n    say \"age {pet.age}\"\n}\n";
        text += "repeat 3 times {\n    for each x in xs {\n        fade x by 2\n    }\n}\n";
        text += "let rolls = make 5 {\n    roll()\n}\n";
        text += "ask name\nlet n = ask_number \"n?\"\n";
        i += 14;
    }
    return text;
}

// Appends whole units until the size is reached, so the result may exceed it by less than one
// unit. The unit must not be empty, or the loop would not end for a nonzero size.
std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

void run(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // The result lives inside the loop, so freeing it is timed along with the rewriting.
        auto result = kest::frontend::desugar_source(text, true);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_DesugarBeginnerDocument(benchmark::State& state) { run(state, beginner_document(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_DesugarBeginnerDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The outer quote is never closed, and each 8-byte unit holds a nested string: 1 << 18 bytes give
// 32768 of them on one line.
void BM_DesugarInterpolatedCallsLine(benchmark::State& state) {
    run(state, "x = \"" + repeated("{g(\"x\")}", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_DesugarInterpolatedCallsLine)->Arg(1 << 18)->Arg(1 << 19)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// No closing brace exists, so a search from each make for its end would run through the whole rest
// of the line.
void BM_DesugarUnclosedMakeLine(benchmark::State& state) {
    run(state, repeated("make 1 { \"", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_DesugarUnclosedMakeLine)->Arg(1 << 18)->Arg(1 << 19)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// One fade is followed by tens of thousands of by words, each a possible split point.
void BM_DesugarFadeLine(benchmark::State& state) {
    run(state, "fade " + repeated(" a by", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_DesugarFadeLine)->Arg(1 << 18)->Arg(1 << 19)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
