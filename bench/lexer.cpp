// Lexer throughput on generated documents of ordinary code: bytes per second, with the
// interpolation of strings on (as document analysis lexes) and off (as formatting does).
#include <benchmark/benchmark.h>

#include <string>

#include "frontend/lexer/lexer.h"

namespace {

// About 25 bytes a line on average, like hand-written code: declarations, statements,
// comments, numbers, strings with and without interpolations.
std::string generate_document(int lines) {
    static const char* const kBlock[] = {
        "/// Adds the scores of one round.",
        "pub fn add_scores(a: i32, b: i32) -> i32 {",
        "    let mut total = a + b * 2",
        "    if total >= 0x7F && b != 0 {",
        "        total -= 1_000 // keep it small",
        "    }",
        "    let ratio = 3.25e-2 * total as f64",
        "    print(\"total {total} ratio {ratio}\")",
        "    return total",
        "}",
        "struct Point { x: f64, y: f64 }",
        "enum Shape { Circle(f64), Rect { w: f64, h: f64 } }",
        "fn area(s: &Shape) -> f64 {",
        "    match s {",
        "        Shape::Circle(r) => 3.14159 * r * r,",
        "        Shape::Rect { w, h } => w * h,",
        "    }",
        "}",
        "/* a block comment */ let names = [\"ada\", \"grace\", 'c']",
        "for i in 0..10 { total += i << 1 }",
    };
    constexpr int kBlockLines = sizeof(kBlock) / sizeof(kBlock[0]);
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 32);
    for (int i = 0; i < lines; ++i) {
        text += kBlock[i % kBlockLines];
        text += '\n';
    }
    return text;
}

void lex_document(benchmark::State& state, bool interpolate) {
    const std::string text = generate_document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kest::frontend::Lexer lexer(text, false);
        lexer.desugar = interpolate;  // the flag alone, without the beginner rewriting
        benchmark::DoNotOptimize(lexer.tokenize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_LexInterpolating(benchmark::State& state) { lex_document(state, true); }
void BM_LexPlain(benchmark::State& state) { lex_document(state, false); }

}  // namespace

BENCHMARK(BM_LexInterpolating)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexPlain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
