// Parser throughput on generated documents: bytes of source per second, the
// tokens made beforehand. Ordinary code, call statements whose arguments hold
// nested closures (the case where reading a statement twice to try it as an
// assignment would grow with the nesting), and compound assignments.
#include <benchmark/benchmark.h>

#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"

namespace {

using namespace kest::frontend;

std::string ordinary_document(int lines) {
    static const char* const kBlock[] = {
        "fn add_scores(a: i32, b: i32) -> i32 {",
        "    let mut total = a + b * 2",
        "    if total >= 10 && b != 0 { total -= 1 }",
        "    let ratio = 3.25 * total as f64",
        "    scores[i].value += ratio",
        "    let p = Point { x: 1.0, y: ratio }",
        "    let f = |x: i32| -> i32 { x * total }",
        "    items.iter().map(|v| v.len()).filter(|n| n > 2)",
        "    for i in 0..10 { total += i << 1 }",
        "    return total",
        "}",
    };
    constexpr int kBlockLines = sizeof(kBlock) / sizeof(kBlock[0]);
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += kBlock[i % kBlockLines];
        text += '\n';
    }
    return text;
}

// Groups of call statements nested `depth` levels deep through closures.
std::string nested_calls_document(int lines, int depth) {
    std::string text = "fn main() {\n";
    int written = 0;
    while (written < lines) {
        for (int d = 0; d < depth; ++d) text += "run(|| {\n";
        text += "work(1)\n";
        for (int d = 0; d < depth; ++d) text += "})\n";
        written += 2 * depth + 1;
    }
    return text + "}\n";
}

void parse_text(benchmark::State& state, const std::string& text) {
    Lexer lexer(text, false);
    const TokenList tokens = lexer.tokenize();
    for (auto _ : state) {
        DiagnosticEngine engine;
        Parser parser(tokens, &engine);
        benchmark::DoNotOptimize(parser.parse_module());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseOrdinary(benchmark::State& state) { parse_text(state, ordinary_document(static_cast<int>(state.range(0)))); }

void BM_ParseNestedCalls(benchmark::State& state) {
    parse_text(state, nested_calls_document(10000, static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_ParseOrdinary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The same number of lines at growing nesting: the time should stay flat.
BENCHMARK(BM_ParseNestedCalls)->Arg(1)->Arg(5)->Arg(15)->Arg(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
