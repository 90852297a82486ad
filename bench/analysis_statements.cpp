// Statement checking and expression typing over generated documents that stress
// them: many names with an undeclared name on every line (each error searches
// the visible names for a suggestion), and long operator chains.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/pipeline.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"

namespace {

void analyze(benchmark::State& state, const std::string& text) {
    kest::frontend::Lexer lexer(text, true);
    const kest::frontend::TokenList tokens = lexer.tokenize();
    for (auto _ : state) {
        state.PauseTiming();
        kest::frontend::DiagnosticEngine parse_engine;
        std::unique_ptr<kest::frontend::AstModule> module;
        {
            kest::frontend::Parser parser(tokens, &parse_engine);
            module = parser.parse_module();
        }
        state.ResumeTiming();
        kest::frontend::DiagnosticEngine engine;
        kest::frontend::SemanticAnalyzer analyzer(&engine);
        kest::frontend::analyze_module(analyzer, module.get());
        benchmark::DoNotOptimize(engine.diagnostics.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// `let aN = bN` on every line: N names in scope and N undeclared ones.
void BM_UndeclaredNameOnEveryLine(benchmark::State& state) {
    std::string text = "fn main() {\n";
    for (int i = 0; i < state.range(0); ++i) text += "    let a" + std::to_string(i) + " = b" + std::to_string(i) + "\n";
    text += "}\n";
    analyze(state, text);
}

// Functions whose bodies are one long sum each.
void BM_OperatorChains(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0) / 4; ++i) {
        text += "fn f" + std::to_string(i) + "(x: i64) -> i64 {\n    let y = x";
        for (int k = 0; k < 100; ++k) text += " + x * 2";
        text += "\n    return y\n}\n";
    }
    text += "fn main() {\n}\n";
    analyze(state, text);
}

}  // namespace

BENCHMARK(BM_UndeclaredNameOnEveryLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OperatorChains)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
