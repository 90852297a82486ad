// Macro expansion over generated documents that define a few macros and call them on
// every line.
#include <benchmark/benchmark.h>

#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/macros/macro_expander.h"

namespace {

// Each pass writes one line with three macro calls, and every fourth adds a show! call: 1000
// passes give 3250 calls. In call!, the rest parameter receives x and sq!(y), so one macro call
// travels inside the arguments of another.
std::string macro_document(int lines) {
    std::string text =
        "macro sq($x: expr) => $x * $x\n"
        "macro show($x: expr) {\n    let tmp = $x\n    println(tmp)\n}\n"
        "macro call($f: ident, $rest: expr...) => $f($rest...)\n";
    for (int i = 0; i < lines; ++i) {
        text += "let v" + std::to_string(i) + " = sq!(a + " + std::to_string(i) + ") + call!(f, x, sq!(y))\n";
        if (i % 4 == 0) text += "show!(v" + std::to_string(i) + ")\n";
    }
    return text;
}

void BM_ExpandMacros(benchmark::State& state) {
    const std::string text = macro_document(static_cast<int>(state.range(0)));
    // Lexed once, outside the timing; const because every iteration expands the same list.
    const kest::frontend::TokenList tokens = kest::frontend::Lexer(text, false).tokenize();
    for (auto _ : state) {
        // A new engine each time keeps diagnostics from piling up across iterations.
        kest::frontend::DiagnosticEngine engine;
        auto out = kest::frontend::expand_macros(tokens, &engine);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpandMacros)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
